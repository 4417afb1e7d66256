/*
 * Provides two cell-format dialogs for the print sheet and a colour button. Each dialog loads the
 * focus cell's values from SheetGrid into its widgets when built. On OK it writes the values to
 * every cell of the stored selection through SheetGrid setters; cancel writes nothing. The font
 * dialog keeps each combo box and its list in step by index and mirrors face, size and styles in a
 * preview label. ColorButton holds a colour number and shows it as its background.
 */
#include "celldialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "base/texthelpers.h"
#include "printing/sheetgrid.h"
#include "ui/modal.h"
#include "ui/pickers.h"

using namespace Qt::StringLiterals;

// Seventeen sizes separated by CR LF, split by the font dialog into the same item order for both
// the size combo and the size list.
const QString CellFontSizes = u"8\r\n9\r\n10\r\n11\r\n12\r\n14\r\n16\r\n18\r\n20\r\n22\r\n24\r\n28\r\n36\r\n48\r\n60\r\n72\r\n96"_s;

namespace {

const QString PreviewSample = u"CorvanaABC"_s;

/// Keeps the mouse wheel from changing a drop-down list that the user has not clicked into.
class WheelGuard final : public QObject
{
public:
    using QObject::QObject;
    // Sees every event of the widget it is installed on; anything but a wheel event passes
    // through.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only wheel events over an unfocused widget are stopped; returning true keeps the box
        // from seeing them.
        if (event->type() == QEvent::Wheel) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && !widget->hasFocus()) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

void GuardWheel(QComboBox *box)
{
    // StrongFocus stops the wheel from giving the box focus, so only a click or Tab focuses it and
    // the guard's focus test can tell the two apart.
    box->setFocusPolicy(Qt::StrongFocus);
    // The filter is a child of the box and is deleted with it.
    box->installEventFilter(new WheelGuard(box));
}

QPushButton *MakeButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    // The accessible name drops the mnemonic marker: "确定(&O)" gives "确定(O)".
    button->setAccessibleName(QString(text).remove(u'&'));
    return button;
}

} // namespace

// --- CellFontDialog -----------------------------------------------------------------------------

CellFontDialog::CellFontDialog(SheetGrid &sheet, int focusRow, int focusColumn, const CellRange &selection,
                               QWidget *owner)
    : QDialog(owner)
    , m_sheet(sheet)
    , m_selection(selection)
{
    setObjectName(u"CellFontDialog"_s);
    setWindowTitle(u"单元格字体属性"_s);
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, u"字体"_s);

    auto *fontGroup = new QGroupBox(u"字体列表"_s, page);
    m_fontChoice = new QComboBox(fontGroup);
    m_fontChoice->setObjectName(u"fontChoice"_s);
    m_fontChoice->setAccessibleName(u"字体列表"_s);
    m_fontList = new QListWidget(fontGroup);
    m_fontList->setObjectName(u"fontList"_s);
    m_fontList->setAccessibleName(u"字体列表"_s);
    auto *fontLayout = new QVBoxLayout(fontGroup);
    fontLayout->addWidget(m_fontChoice);
    fontLayout->addWidget(m_fontList, 1);

    auto *sizeGroup = new QGroupBox(u"字号"_s, page);
    m_sizeChoice = new QComboBox(sizeGroup);
    m_sizeChoice->setObjectName(u"sizeChoice"_s);
    m_sizeChoice->setAccessibleName(u"字号"_s);
    m_sizeList = new QListWidget(sizeGroup);
    m_sizeList->setObjectName(u"sizeList"_s);
    m_sizeList->setAccessibleName(u"字号"_s);
    auto *sizeLayout = new QVBoxLayout(sizeGroup);
    sizeLayout->addWidget(m_sizeChoice);
    sizeLayout->addWidget(m_sizeList, 1);

    m_bold = new QCheckBox(u"粗体(&B)"_s, page);
    m_italic = new QCheckBox(u"倾斜(&I)"_s, page);
    m_underline = new QCheckBox(u"下划线(&U)"_s, page);
    m_bold->setObjectName(u"boldBox"_s);
    m_italic->setObjectName(u"italicBox"_s);
    m_underline->setObjectName(u"underlineBox"_s);
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(m_bold);
    boxes->addWidget(m_italic);
    boxes->addWidget(m_underline);
    boxes->addStretch(1);

    auto *previewGroup = new QGroupBox(u"预览"_s, page);
    m_preview = new QLabel(PreviewSample, previewGroup);
    m_preview->setObjectName(u"preview"_s);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(90);
    auto *previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(m_preview);

    auto *grid = new QGridLayout(page);
    grid->addWidget(fontGroup, 0, 0, 2, 1);
    grid->addWidget(sizeGroup, 0, 1, 2, 1);
    grid->addLayout(boxes, 0, 2);
    grid->addWidget(previewGroup, 2, 0, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    QPushButton *ok = MakeButton(u"确定(&O)"_s, this);
    QPushButton *cancel = MakeButton(u"取消(&Q)"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    // Each family once, in the font database's order.
    QStringList families;
    // Keeps only the first of any repeated name, so the combo and the list get identical item
    // orders and an index in one is a row in the other.
    for (const QString &family : QFontDatabase::families()) {
        if (!families.contains(family))
            families.append(family);
    }
    m_fontChoice->addItems(families);
    m_fontList->addItems(families);
    const QStringList sizes = SplitTextList(CellFontSizes, u"\r\n"_s);
    m_sizeChoice->addItems(sizes);
    m_sizeList->addItems(sizes);
    GuardWheel(m_fontChoice);
    GuardWheel(m_sizeChoice);

    // indexOf gives -1 for a face not in the list, or an empty one, which leaves the combo with no
    // current item.
    m_fontChoice->setCurrentIndex(int(families.indexOf(m_sheet.fontFace(focusRow, focusColumn))));
    m_fontList->setCurrentRow(m_fontChoice->currentIndex());
    int sizeIndex = -1;
    const int size = m_sheet.fontSize(focusRow, focusColumn);
    // Finds the first size whose leading integer equals the cell's: 11 gives index 3, while 13,
    // absent from the list, leaves -1.
    for (int i = 0; i < sizes.size() && sizeIndex < 0; ++i) {
        if (ReadLeadingInt(sizes[i]) == size)
            sizeIndex = i;
    }
    m_sizeChoice->setCurrentIndex(sizeIndex);
    m_sizeList->setCurrentRow(sizeIndex);
    // Clears any highlight so the list shows no size chosen when the cell's size is not offered;
    // the face list gets the same below.
    if (sizeIndex < 0)
        m_sizeList->clearSelection();
    if (m_fontChoice->currentIndex() < 0)
        m_fontList->clearSelection();

    // Style bits 1 to 7 check their boxes; 0 and anything with strike-out check none.
    const int style = m_sheet.fontStyle(focusRow, focusColumn);
    if (style >= 1 && style <= 7) {
        m_bold->setChecked(style & CellFontStyle::Bold);
        m_italic->setChecked(style & CellFontStyle::Italic);
        m_underline->setChecked(style & CellFontStyle::Underline);
    }
    // The preview starts plain; face and size follow from the choices.
    QFont previewFont = m_preview->font();
    previewFont.setBold(false);
    previewFont.setItalic(false);
    previewFont.setUnderline(false);
    m_preview->setFont(previewFont);
    // Called directly because the index-changed connections are only made below, after the
    // starting values are set.
    updatePreviewFace();
    updatePreviewSize();

    pairChoiceAndList(m_fontChoice, m_fontList);
    pairChoiceAndList(m_sizeChoice, m_sizeList);
    // Index changes from the combo, or from the list through the pairing, redraw the preview's
    // face or size.
    connect(m_fontChoice, &QComboBox::currentIndexChanged, this, [this] { updatePreviewFace(); });
    connect(m_sizeChoice, &QComboBox::currentIndexChanged, this, [this] { updatePreviewSize(); });
    // Links a box to one QFont setter through a member-function pointer; clicked fires only on
    // user action, not on the setChecked calls above.
    const auto followBox = [this](QCheckBox *box, void (QFont::*set)(bool)) {
        connect(box, &QCheckBox::clicked, this, [this, box, set] {
            QFont font = m_preview->font();
            (font.*set)(box->isChecked());
            m_preview->setFont(font);
        });
    };
    followBox(m_bold, &QFont::setBold);
    followBox(m_italic, &QFont::setItalic);
    followBox(m_underline, &QFont::setUnderline);
    connect(ok, &QPushButton::clicked, this, &CellFontDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ClickFocusedButtonOnEnter(*this);
}

CellFontDialog::~CellFontDialog() = default;

void CellFontDialog::pairChoiceAndList(QComboBox *choice, QListWidget *list)
{
    // The list's signals are blocked while it follows the combo, so the list-to-combo connection
    // does not fire back; a list click still reaches the preview because it moves the combo.
    connect(choice, &QComboBox::currentIndexChanged, list, [list](int index) {
        const QSignalBlocker block(list);
        list->setCurrentRow(index);
    });
    connect(list, &QListWidget::currentRowChanged, choice, [choice](int row) { choice->setCurrentIndex(row); });
}

void CellFontDialog::updatePreviewFace()
{
    QFont font = m_preview->font();
    // With no current face the preview keeps its previous family.
    if (m_fontChoice->currentIndex() >= 0)
        font.setFamilies({m_fontChoice->currentText()});
    m_preview->setFont(font);
}

void CellFontDialog::updatePreviewSize()
{
    QFont font = m_preview->font();
    const int size = int(ReadLeadingInt(m_sizeChoice->currentText()));
    // A size read as 0 or less leaves the preview's point size unchanged.
    if (size > 0)
        font.setPointSize(size);
    m_preview->setFont(font);
}

void CellFontDialog::confirm()
{
    // Face and size are read from the lists, which the pairing keeps on the combos' index.
    const QListWidgetItem *face = m_fontList->currentRow() >= 0 ? m_fontList->currentItem() : nullptr;
    const QListWidgetItem *size = m_sizeList->currentRow() >= 0 ? m_sizeList->currentItem() : nullptr;
    m_sheet.setFontFace(m_selection, face ? face->text() : QString());
    m_sheet.setFontSize(m_selection, size ? int(ReadLeadingInt(size->text())) : 0);
    // Rebuilt from the three boxes alone: bold and underline checked give Bold | Underline, and no
    // other bit is carried over from the cell.
    m_sheet.setFontStyle(m_selection, (m_bold->isChecked() ? CellFontStyle::Bold : 0)
                                          | (m_italic->isChecked() ? CellFontStyle::Italic : 0)
                                          | (m_underline->isChecked() ? CellFontStyle::Underline : 0));
    accept();
}

// --- ColorButton --------------------------------------------------------------------------------

ColorButton::ColorButton(QWidget *parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    setMinimumWidth(90);
    // PickColor starts from the current colour; a negative result counts as no choice and keeps
    // the colour.
    connect(this, &QPushButton::clicked, this, [this] {
        const int chosen = PickColor(window(), m_color);
        if (chosen >= 0)
            setColor(chosen);
    });
    // Starts at colour number 0 until the owner calls setColor.
    setColor(0);
}

ColorButton::~ColorButton() = default;

void ColorButton::setColor(int color)
{
    m_color = color;
    const QColor c = ColorFromNumber(color);
    // A number that ColorFromNumber cannot turn into a valid QColor shows as transparent with no
    // tool tip; a valid one shows as its #rrggbb name.
    setStyleSheet(u"QPushButton { background-color: %1; border: 1px solid #808080; min-height: 20px; }"_s.arg(
        c.isValid() ? c.name() : u"transparent"_s));
    setToolTip(c.isValid() ? c.name() : QString());
}

// --- CellStyleDialog ----------------------------------------------------------------------------

CellStyleDialog::CellStyleDialog(SheetGrid &sheet, int focusRow, int focusColumn, const CellRange &selection,
                                 QWidget *owner)
    : QDialog(owner)
    , m_sheet(sheet)
    , m_selection(selection)
{
    setObjectName(u"CellStyleDialog"_s);
    setWindowTitle(u"单元格样式设置"_s);
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, u"单元格样式"_s);

    m_lineWidth = new QLineEdit(u"1"_s, page);
    m_lineWidth->setObjectName(u"lineWidthEdit"_s);
    m_lineColor = new ColorButton(page);
    m_lineColor->setObjectName(u"lineColorPicker"_s);
    m_backColor = new ColorButton(page);
    m_backColor->setObjectName(u"backColorPicker"_s);
    m_textColor = new ColorButton(page);
    m_textColor->setObjectName(u"textColorPicker"_s);

    auto *form = new QGridLayout(page);
    // Each label is buddy to its field and lends it an accessible name without the colon: "线条颜色:"
    // gives "线条颜色".
    const auto addRow = [&](int row, const QString &label, QWidget *field, QWidget *note = nullptr) {
        auto *caption = new QLabel(label, page);
        caption->setBuddy(field);
        field->setAccessibleName(QString(label).remove(u':'));
        form->addWidget(caption, row, 0);
        form->addWidget(field, row, 1);
        if (note)
            form->addWidget(note, row, 2);
    };
    // Only the width row has a unit note, in the third column.
    addRow(0, u"表格线宽:"_s, m_lineWidth, new QLabel(u"（单位：像素）"_s, page));
    addRow(1, u"线条颜色:"_s, m_lineColor);
    addRow(2, u"背景颜色:"_s, m_backColor);
    addRow(3, u"文字颜色:"_s, m_textColor);
    form->setRowStretch(4, 1);
    form->setColumnStretch(1, 1);

    QPushButton *ok = MakeButton(u"确定(&O)"_s, this);
    QPushButton *cancel = MakeButton(u"取消(&C)"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    // Line width and line colour are grid-wide; background and text colours come from the focus
    // cell.
    m_lineColor->setColor(m_sheet.lineColor());
    m_lineWidth->setText(QString::number(m_sheet.lineWidth()));
    m_backColor->setColor(m_sheet.backColor(focusRow, focusColumn));
    m_textColor->setColor(m_sheet.textColor(focusRow, focusColumn));

    connect(ok, &QPushButton::clicked, this, &CellStyleDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ClickFocusedButtonOnEnter(*this);
}

CellStyleDialog::~CellStyleDialog() = default;

void CellStyleDialog::confirm()
{
    // The width is whatever ReadLeadingInt reads from the text.
    m_sheet.setLineWidth(int(ReadLeadingInt(m_lineWidth->text())));
    m_sheet.setLineColor(m_lineColor->color());
    m_sheet.setBackColor(m_selection, m_backColor->color());
    m_sheet.setTextColor(m_selection, m_textColor->color());
    accept();
}
