/*
 * Builds one Qt style sheet for each skin number from a table of palettes and installs it for the
 * whole application. SkinData picks palette n − 1 and fills the shared template. Accent text, bar
 * text and the link colour are first adjusted by contrast ratio so that they stay readable. Style
 * sheets cannot set link colours, so the link colour travels in the sheet's first comment line.
 * SkinH_AttachRes parses that line into the application palette and then sets the sheet.
 * SkinH_Detach clears the sheet and restores the palette captured on the first attach or detach.
 */
#include "skins.h"

#include <array>
#include <cmath>

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

namespace {

/// The colours of one look; the template below turns them into a style sheet.
struct Palette
{
    const char *window;    ///< window and page background
    const char *panel;     ///< group boxes, tab pages
    const char *text;      ///< ordinary text
    const char *accent;    ///< selection, current tab, default button
    // Text drawn on the accent. styleSheet passes it through readable against accent before use,
    // so a value that is too faint is darkened or lightened.
    const char *accentText;
    const char *button;    ///< button face
    // Outline of tabs, group boxes, buttons, inputs, menus, header sections and check indicators;
    // it also fills the menu separator.
    const char *border;
    const char *bar;       ///< menu bar, status bar, tab headers
    // Text on bar; it is made readable against bar in the same way as accentText.
    const char *barText;
    const char *input;     ///< edit fields and lists
    int radius;            ///< corner radius in pixels
};

// Skin numbers 1 to 33, named after the menu items that choose them.
const std::array<Palette, SkinCount> Palettes = {{
    {"#f4f6f8", "#ffffff", "#1f2328", "#2b78e4", "#ffffff", "#fdfdfd", "#c9ced6", "#ffffff", "#1f2328", "#ffffff", 2},  // 1 win8白色
    {"#e8f0fa", "#f5f9fe", "#10243e", "#1e5fb4", "#ffffff", "#eaf2fc", "#9fb9da", "#1e5fb4", "#ffffff", "#ffffff", 2},  // 2 win8蓝色
    {"#2b2b2e", "#343438", "#ececec", "#d23a3a", "#ffffff", "#3e3e43", "#55555c", "#1e1e21", "#f2f2f2", "#26262a", 0},  // 3 平面黑红
    {"#e6f4fb", "#f4fbfe", "#0f3347", "#1ea2dc", "#ffffff", "#e0f2fa", "#8fcbe6", "#1ea2dc", "#ffffff", "#ffffff", 0},  // 4 平面天蓝
    {"#1a1f2b", "#222938", "#e4d8b4", "#c8a24a", "#1a1f2b", "#2c3447", "#6b5a2e", "#10141c", "#e4d8b4", "#161b26", 3},  // 5 英雄联盟
    {"#fafafa", "#ffffff", "#333333", "#7a7a7a", "#ffffff", "#f5f5f5", "#dddddd", "#f0f0f0", "#333333", "#ffffff", 4},  // 6 白色简约
    {"#eef3f8", "#ffffff", "#22313f", "#3d7ebf", "#ffffff", "#f2f6fa", "#b8cadb", "#dbe6f1", "#22313f", "#ffffff", 4},  // 7 简约蓝
    {"#1c1c1c", "#262626", "#e6e6e6", "#5a5a5a", "#ffffff", "#303030", "#4a4a4a", "#111111", "#e6e6e6", "#202020", 1},  // 8 实体黑色
    {"#fbeeee", "#fff7f7", "#3a1010", "#c0392b", "#ffffff", "#fbe3e1", "#e2a19a", "#c0392b", "#ffffff", "#ffffff", 3},  // 9 帅气红色
    {"#e9ebee", "#f5f6f8", "#2a2d33", "#8a94a3", "#ffffff", "#eef0f3", "#b5bbc4", "#c9ced6", "#1d2025", "#fbfbfc", 5},  // 10 酷炫银白
    {"#e7f1fb", "#f6fafe", "#0d2a4a", "#0b74d6", "#ffffff", "#e4effa", "#93bde6", "#0b5ca8", "#ffffff", "#ffffff", 3},  // 11 迅雷V1
    {"#eaf5ff", "#ffffff", "#0c2f55", "#1e88e5", "#ffffff", "#e8f3fe", "#a6cdf2", "#e3f0fd", "#0c2f55", "#ffffff", 6},  // 12 迅雷V2
    {"#3a3d40", "#45494d", "#e9e9e9", "#b08d57", "#1b1b1b", "#565a5f", "#6e7378", "#2a2c2e", "#dadada", "#33363a", 0},  // 13 重金属
    {"#eef7ee", "#f8fcf8", "#1d3b1d", "#3c9a3c", "#ffffff", "#e8f4e8", "#a7d0a7", "#3c9a3c", "#ffffff", "#ffffff", 3},  // 14 千脑网盘
    {"#eefaf9", "#f9fefd", "#12403d", "#20a39e", "#ffffff", "#e6f7f6", "#9fd8d5", "#d7f1ef", "#12403d", "#ffffff", 5},  // 15 清爽蓝色
    {"#f1eefb", "#faf8ff", "#2c2245", "#6c4fc1", "#ffffff", "#efebfa", "#c0b4e6", "#6c4fc1", "#ffffff", "#ffffff", 8},  // 16 悬空浮楼
    {"#ffffff", "#ffffff", "#202020", "#4c9be8", "#ffffff", "#ffffff", "#e4e4e4", "#ffffff", "#202020", "#ffffff", 0},  // 17 纯净皮肤
    {"#eaf6ef", "#f7fcf9", "#173d27", "#27ae60", "#ffffff", "#e3f4ea", "#9ed5b4", "#27ae60", "#ffffff", "#ffffff", 4},  // 18 QQ管家
    {"#f0f8f3", "#fbfefc", "#15402a", "#31c27c", "#ffffff", "#e8f6ee", "#a6dcc1", "#1f2a24", "#d7f2e4", "#ffffff", 6},  // 19 QQmuisc
    {"#fff4ea", "#fffaf5", "#4a2a0c", "#f08a24", "#ffffff", "#fdeede", "#f1c28f", "#f08a24", "#ffffff", "#ffffff", 5},  // 20 QQ影音
    {"#dfe9f5", "#eef4fb", "#1b2a3a", "#3399ff", "#ffffff", "#e7eef7", "#8fb0d6", "#b9d1ea", "#1b2a3a", "#ffffff", 3},  // 21 win7
    {"#fff8e1", "#ffffff", "#3b2f00", "#e53935", "#ffffff", "#ffe082", "#f2b705", "#43a047", "#ffffff", "#ffffff", 2},  // 22 积木
    {"#0f1b2d", "#14243b", "#cfe8ff", "#00b4ff", "#041018", "#1a2f4d", "#245a8a", "#0a1320", "#8fd3ff", "#0c1726", 2},  // 23 科技风1
    {"#101418", "#171d22", "#d5f5e3", "#00e08a", "#06110b", "#1f272e", "#2e5c47", "#0b0e11", "#7dfcc0", "#12171b", 0},  // 24 科技风3
    {"#eaf0ff", "#f7f9ff", "#1a2350", "#4a5cf0", "#ffffff", "#e7ebfe", "#a9b3f5", "#4a5cf0", "#ffffff", "#ffffff", 8},  // 25 炫彩蓝
    {"#121212", "#1b1b1b", "#f0f0f0", "#8e44ad", "#ffffff", "#252525", "#3d3d3d", "#0a0a0a", "#d2b4e0", "#161616", 6},  // 26 酷炫黑
    {"#2d2d2d", "#363636", "#dddddd", "#3a87c8", "#ffffff", "#404040", "#575757", "#222222", "#dddddd", "#2a2a2a", 2},  // 27 黑色风
    {"#f7f7f7", "#ffffff", "#2e2e2e", "#3a87c8", "#ffffff", "#f0f0f0", "#cfcfcf", "#e9e9e9", "#2e2e2e", "#ffffff", 2},  // 28 白色风
    {"#dbe5ef", "#eef3f8", "#1e2b38", "#4f8fcf", "#ffffff", "#e8eef5", "#9db3c9", "#2f4a66", "#e6eef7", "#ffffff", 6},  // 29 vista
    {"#ffffff", "#f7f7f7", "#222222", "#222222", "#ffffff", "#ffffff", "#c8c8c8", "#222222", "#ffffff", "#ffffff", 0},  // 30 黑条白板
    {"#ececec", "#f6f6f6", "#2b2b2b", "#fa2d48", "#ffffff", "#f2f2f2", "#c4c4c4", "#dcdcdc", "#2b2b2b", "#ffffff", 6},  // 31 Itunes
    {"#dde8f5", "#eff4fa", "#15283c", "#f5b94a", "#2c1d00", "#e8eff8", "#9ab5d6", "#c4d7ee", "#15283c", "#ffffff", 3},  // 32 Office07
    {"#f3efe6", "#fbf8f2", "#3a3226", "#8c6d46", "#ffffff", "#f1eadd", "#cdbfa6", "#6b5438", "#f3ead9", "#fffdf8", 4},  // 33
}};

// Parses a "#rrggbb" palette entry; a name that does not parse gives an invalid QColor.
QColor colour(const char *name)
{
    return QColor::fromString(QLatin1String(name));
}

QString shade(const char *name, int factor)
{
    // Moves a colour away from its own lightness so that the result stands out from it either way.
    // With factor 115, a bar at lightness 200 is darkened (its value divided by 1.15), and a bar
    // at lightness 60 is lightened by the same factor.
    const QColor c = colour(name);
    return (c.lightness() > 128 ? c.darker(factor) : c.lighter(factor)).name();
}

double luminance(const QColor &c)
{
    // Each 0..1 channel is linearised: values up to 0.03928 are divided by 12.92, larger ones
    // follow the 2.4 power curve. The channels are then weighted so that green counts most; white
    // gives 1 and black gives 0.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor mix(const QColor &a, const QColor &b, double share)
{
    // Per channel, share of a plus 1 − share of b: share 1 gives a, 0 gives b. Alpha is not
    // carried over, so the result is always opaque.
    return QColor::fromRgbF(float(a.redF() * share + b.redF() * (1 - share)),
                            float(a.greenF() * share + b.greenF() * (1 - share)),
                            float(a.blueF() * share + b.blueF() * (1 - share)));
}

// Text must stay readable on every background it is drawn on: a palette colour that is too
// faint there is moved towards black (on light backgrounds) or white (on dark ones) until it
// reaches the ratio; ordinary text needs 4.5.
QString readable(const char *text, std::initializer_list<const char *> backgrounds, double ratio = 4.5)
{
    // The lowest contrast of c against all the backgrounds. It starts at 21, the highest possible
    // ratio, so with no backgrounds any colour passes.
    auto worst = [&](const QColor &c) {
        double lowest = 21;
        for (const char *bg : backgrounds)
            lowest = std::min(lowest, SkinContrast(c, colour(bg)));
        return lowest;
    };
    const QColor start = colour(text);
    // The darkest background decides the direction. If even that one has a luminance above 0.18,
    // every background is light and black is the target; otherwise the target is white.
    double darkest = 1;
    for (const char *bg : backgrounds)
        darkest = std::min(darkest, luminance(colour(bg)));
    const QColor target = darkest > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // Tries 21 candidates in 5% steps, from the colour itself (step 0) to the pure target (step
    // 20). The first one that reaches ratio on every background is returned, so a colour that
    // already passes comes back unchanged. Example: for white text on a white bar (ratio 1), the
    // mixes move towards black until one reaches 4.5.
    for (int step = 0; step <= 20; ++step) {
        const QColor c = mix(target, start, step / 20.0);
        if (worst(c) >= ratio)
            return c.name();
    }
    // Reached only when even the pure target, tried at step 20, misses the ratio on some
    // background.
    return target.name();
}

// Disabled text: half-way between the text and the button face, so that it reads as greyed
// out in light and dark looks alike.
QString disabledText(const Palette &p)
{
    // An even blend: black text on a white button face gives a mid-grey.
    return mix(colour(p.text), colour(p.button), 0.5).name();
}

// One template serves every look; each %n is a palette colour.
QString styleSheet(const Palette &p)
{
    // Placeholders: %1 window, %2 panel, %3 text, %4 accent, %5 readable accentText, %6 button, %7
    // border, %8 bar, %9 readable barText, %10 input, %11 radius, %12 bar hover, %13 disabled
    // text. @link is not an arg placeholder and is replaced last.
    QString css = QStringLiteral(
        "/* link @link */\n"
        "QWidget { color: %3; }\n"
        "QMainWindow, QDialog { background: %1; }\n"
        "QTabWidget::pane { background: %2; border: 1px solid %7; border-radius: %11px; }\n"
        "QTabWidget > QWidget, QStackedWidget > QWidget { background: %2; }\n"
        "QTabBar::tab { background: %8; color: %9; border: 1px solid %7; padding: 5px 14px; margin-right: 1px;"
        " border-top-left-radius: %11px; border-top-right-radius: %11px; }\n"
        "QTabBar::tab:selected { background: %4; color: %5; }\n"
        "QTabBar::tab:hover:!selected { background: %12; }\n"
        "QGroupBox { background: %2; border: 1px solid %7; border-radius: %11px; margin-top: 12px; padding-top: 6px; }\n"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: %3; }\n"
        "QPushButton { background: %6; color: %3; border: 1px solid %7; border-radius: %11px; padding: 4px 12px; min-height: 18px; }\n"
        "QPushButton:hover, QPushButton:focus { border-color: %4; }\n"
        "QPushButton:pressed, QPushButton:default { background: %4; color: %5; }\n"
        "QPushButton:disabled { color: %13; background: %6; border-color: %7; }\n"
        "QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QListView, QTreeView, QTableView {"
        " background: %10; color: %3; border: 1px solid %7; border-radius: %11px;"
        " selection-background-color: %4; selection-color: %5; }\n"
        "QComboBox { padding: 2px 6px; }\n"
        "QComboBox QAbstractItemView { background: %10; color: %3; }\n"
        "QLineEdit:focus, QTextEdit:focus, QComboBox:focus { border-color: %4; }\n"
        "QLineEdit:disabled, QComboBox:disabled { color: %13; }\n"
        "QHeaderView::section { background: %8; color: %9; border: 1px solid %7; padding: 3px; }\n"
        // The header's own ground beyond its last section, and the corner above the row numbers.
        "QHeaderView { background: %8; }\n"
        "QTableCornerButton::section { background: %8; border: 1px solid %7; }\n"
        "QMenuBar { background: %8; color: %9; }\n"
        "QMenuBar::item { background: transparent; color: %9; padding: 4px 10px; }\n"
        "QMenuBar::item:selected { background: %4; color: %5; }\n"
        "QMenu { background: %2; color: %3; border: 1px solid %7; }\n"
        "QMenu::item { padding: 4px 24px; }\n"
        "QMenu::item:selected { background: %4; color: %5; }\n"
        "QMenu::item:disabled { color: %13; }\n"
        "QMenu::separator { height: 1px; background: %7; margin: 3px 6px; }\n"
        "QStatusBar { background: %8; color: %9; }\n"
        "QStatusBar QLabel { color: %9; }\n"
        "QCheckBox, QRadioButton, QLabel { background: transparent; }\n"
        "QLabel[hint=\"true\"] { color: %13; }\n"
        "QCheckBox::indicator, QRadioButton::indicator { width: 12px; height: 12px; border: 1px solid %7;"
        " background: %10; }\n"
        "QRadioButton::indicator { border-radius: 7px; }\n"
        "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: %4; border: 3px solid %10;"
        " outline: 1px solid %4; }\n"
        "QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: %4; }\n");
    // Ground for the hover of tabs that are not selected (%12): the bar colour pushed 15% away
    // from its own lightness.
    const QString barHover = shade(p.bar, 115);
    // arg with several strings fills the lowest-numbered placeholders in order, here %1 to %9.
    // Each later single arg takes the lowest placeholder left, so the chain must follow the
    // numbering: input goes to %10, radius to %11 (every occurrence), then %12 and %13. The @link
    // replacement yields a "#rrggbb" from QColor::name(), the form that the pattern in
    // SkinH_AttachRes expects. The link colour is checked against both window and panel.
    return css.arg(QLatin1String(p.window), QLatin1String(p.panel), QLatin1String(p.text), QLatin1String(p.accent),
                   readable(p.accentText, {p.accent}), QLatin1String(p.button), QLatin1String(p.border),
                   QLatin1String(p.bar), readable(p.barText, {p.bar}))
        .arg(QLatin1String(p.input))
        .arg(p.radius)
        .arg(barHover, disabledText(p))
        .replace(QLatin1String("@link"), readable(p.accent, {p.window, p.panel}));
}

} // namespace

double SkinContrast(const QColor &a, const QColor &b)
{
    // The ratio is the lighter luminance plus 0.05 over the darker plus 0.05, so argument order
    // does not matter. Black on white gives 1.05 / 0.05 = 21; equal colours give 1.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QByteArray SkinData(int skinId)
{
    // Any number outside 1..SkinCount returns an empty array, which ApplySkin treats as nothing to
    // apply.
    if (skinId < 1 || skinId > SkinCount)
        return {};
    // Skin n uses palette n − 1. The sheet is rebuilt on each call and handed over as UTF-8, the
    // encoding SkinH_AttachRes decodes.
    return styleSheet(Palettes[static_cast<size_t>(skinId - 1)]).toUtf8();
}

namespace {

/// The palette the program started with, put back when the skin is removed.
QPalette &plainPalette()
{
    // Captured once, on the first call. SkinH_AttachRes and SkinH_Detach both call this before
    // they set a palette, so the copy predates any palette set in this file.
    static QPalette palette = QApplication::palette();
    return palette;
}

} // namespace

void SkinH_AttachRes(const char *data, qsizetype length)
{
    // With no application object, no data or a length of zero or less, the current skin stays as
    // it is.
    if (!qApp || !data || length <= 0)
        return;
    const QString sheet = QString::fromUtf8(data, length);
    // Style sheets cannot colour links; the block names the link colour in its first line.
    QPalette palette = plainPalette();
    // Anchored to the very start of the sheet, where styleSheet writes the line. It is static, so
    // the pattern is built once.
    static const QRegularExpression linkColour(QStringLiteral("^/\\* link (#[0-9a-fA-F]{6}) \\*/"));
    const QRegularExpressionMatch m = linkColour.match(sheet);
    // Without the line, the link colours stay those of the plain palette.
    if (m.hasMatch()) {
        palette.setColor(QPalette::Link, QColor::fromString(m.captured(1)));
        palette.setColor(QPalette::LinkVisited, QColor::fromString(m.captured(1)));
    }
    QApplication::setPalette(palette);
    // Setting the application's sheet replaces the previous skin's sheet as a whole.
    qApp->setStyleSheet(sheet);
}

void SkinH_Detach()
{
    if (!qApp)
        return;
    // An empty sheet hands drawing back to the style; restoring the palette undoes the link
    // colours.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(plainPalette());
}

void ApplySkin(int skinId)
{
    const QByteArray data = SkinData(skinId);
    // Empty data (a number outside 1..33) makes the call do nothing.
    if (!data.isEmpty())
        SkinH_AttachRes(data.constData(), data.size());
}

void ApplySkinAtStart(int skinId)
{
    // Only this path changes the widget style. QStyleFactory::create returns null for an unknown
    // style name, and then the current style stays.
    if (skinId < 1) {
        // The plain look: the toolkit's own themed style.
        if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(style);
        return;
    }
    // Above 33, ApplySkin finds no data and nothing changes.
    ApplySkin(skinId);
}

const QList<SkinMenuItem> &SkinMenuItems()
{
    // Menu order and skin numbers part at one item: "科技风2" carries 0 and has no palette, so "科技风3"
    // is 24. No item here carries 33.
    static const QList<SkinMenuItem> items = {
        {QStringLiteral("win8白色"), 1},   {QStringLiteral("win8蓝色"), 2},  {QStringLiteral("平面黑红"), 3},
        {QStringLiteral("平面天蓝"), 4},   {QStringLiteral("英雄联盟"), 5},  {QStringLiteral("白色简约"), 6},
        {QStringLiteral("简约蓝"), 7},     {QStringLiteral("实体黑色"), 8},  {QStringLiteral("帅气红色"), 9},
        {QStringLiteral("酷炫银白"), 10},  {QStringLiteral("迅雷V1"), 11},   {QStringLiteral("迅雷V2"), 12},
        {QStringLiteral("重金属"), 13},    {QStringLiteral("千脑网盘"), 14}, {QStringLiteral("清爽蓝色"), 15},
        {QStringLiteral("悬空浮楼"), 16},  {QStringLiteral("纯净皮肤"), 17}, {QStringLiteral("QQ管家"), 18},
        {QStringLiteral("QQmuisc"), 19},   {QStringLiteral("QQ影音"), 20},   {QStringLiteral("win7"), 21},
        {QStringLiteral("积木"), 22},      {QStringLiteral("科技风1"), 23},  {QStringLiteral("科技风2"), 0},
        {QStringLiteral("科技风3"), 24},   {QStringLiteral("炫彩蓝"), 25},   {QStringLiteral("酷炫黑"), 26},
        {QStringLiteral("黑色风"), 27},    {QStringLiteral("白色风"), 28},   {QStringLiteral("vista"), 29},
        {QStringLiteral("黑条白板"), 30},  {QStringLiteral("Itunes"), 31},   {QStringLiteral("Office07"), 32},
    };
    // Built on the first call; the reference stays valid for the rest of the program.
    return items;
}
