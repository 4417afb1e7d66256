#pragma once

#include <array>
#include <functional>

#include <QDialog>

#include "ui/cellgridrenderer.h"

class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class SheetGrid;

/// "页边距设置(单位: 0.1毫米)": the seven page settings of a sheet. "默认值" fills in left 40,
/// right 40, top 20, bottom 20, page header 60, page footer 60, gap 20.
class SheetMarginsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetMarginsDialog)

public:
    explicit SheetMarginsDialog(const SheetPageSettings &settings, QWidget *owner = nullptr);
    ~SheetMarginsDialog() override;

    /// The values typed (a text without a leading number counts 0, negatives count 0).
    SheetPageSettings settings() const;
    QLineEdit *field(int kind) const { return m_fields[size_t(kind - 1)]; } ///< kind 1..7 as setPageSetting
    void fillDefaults();

private:
    std::array<QLineEdit *, 7> m_fields{};
};

/// "打印预览": the sheet as it prints, page by page, with the buttons "打印", "页边距",
/// "打印设置", "上页", "下页", "到指定页", "放大", "缩小", "等宽", "等高", "退出".
class SheetPreviewWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetPreviewWindow)

public:
    /// print: what "打印" does (the designer's own printing).
    SheetPreviewWindow(SheetGrid &sheet, QPrinter &printer, std::function<void()> print, QWidget *owner = nullptr);
    ~SheetPreviewWindow() override;

    QPrintPreviewWidget *view() const { return m_view; }
    /// The button whose caption, without its letter ("(&N)"), is text.
    QPushButton *button(const QString &text) const;
    int pageCount() const;
    int currentPage() const;

    void editMargins();
    void editPageSetup();
    void goToPage();

private:
    SheetGrid &m_sheet;
    QPrinter &m_printer;
    QPrintPreviewWidget *m_view = nullptr;
    QList<QPushButton *> m_buttons;
};
