#pragma once

#include <QDialog>
#include <QPushButton>

#include "ui/cellgridmodel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class SheetGrid;

/// The sizes offered by CellFontDialog, one per line.
extern const QString CellFontSizes;

/// "单元格字体属性": font face, size and bold/italic/underline of the selected cells. Opens with
/// the focus cell's font; "确定(&O)" writes face, size and style to the whole selection (a missing
/// face or size choice writes the empty face or size 0, which print in the grid's default font;
/// strike-out is always cleared).
class CellFontDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellFontDialog)

public:
    CellFontDialog(SheetGrid &sheet, int focusRow, int focusColumn, const CellRange &selection,
                   QWidget *owner = nullptr);
    ~CellFontDialog() override;

    QComboBox *fontChoice() const { return m_fontChoice; }
    QListWidget *fontList() const { return m_fontList; }
    QComboBox *sizeChoice() const { return m_sizeChoice; }
    QListWidget *sizeList() const { return m_sizeList; }
    QCheckBox *boldBox() const { return m_bold; }
    QCheckBox *italicBox() const { return m_italic; }
    QCheckBox *underlineBox() const { return m_underline; }
    QLabel *preview() const { return m_preview; }

    /// "确定(&O)".
    void confirm();

private:
    void pairChoiceAndList(QComboBox *choice, QListWidget *list);
    void updatePreviewFace();
    void updatePreviewSize();

    SheetGrid &m_sheet;
    CellRange m_selection;
    QComboBox *m_fontChoice = nullptr;
    QListWidget *m_fontList = nullptr;
    QComboBox *m_sizeChoice = nullptr;
    QListWidget *m_sizeList = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_underline = nullptr;
    QLabel *m_preview = nullptr;
};

/// A button that shows a colour and opens the colour picker when clicked.
class ColorButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColorButton)

public:
    explicit ColorButton(QWidget *parent = nullptr);
    ~ColorButton() override;
    int color() const { return m_color; }
    void setColor(int color);

private:
    int m_color = 0;
};

/// "单元格样式设置": the grid's line width and line colour, and the background and text colours of
/// the selected cells. Opens with the grid's line settings and the focus cell's colours;
/// "确定(&O)" writes all four (the colours to the whole selection, even when not touched).
class CellStyleDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellStyleDialog)

public:
    CellStyleDialog(SheetGrid &sheet, int focusRow, int focusColumn, const CellRange &selection,
                    QWidget *owner = nullptr);
    ~CellStyleDialog() override;

    QLineEdit *lineWidthEdit() const { return m_lineWidth; }
    ColorButton *lineColorButton() const { return m_lineColor; }
    ColorButton *backColorButton() const { return m_backColor; }
    ColorButton *textColorButton() const { return m_textColor; }

    /// "确定(&O)".
    void confirm();

private:
    SheetGrid &m_sheet;
    CellRange m_selection;
    QLineEdit *m_lineWidth = nullptr;
    ColorButton *m_lineColor = nullptr;
    ColorButton *m_backColor = nullptr;
    ColorButton *m_textColor = nullptr;
};
