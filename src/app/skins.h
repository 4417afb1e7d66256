#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

/// The window skins: 33 looks, each held as a data block (a Qt style sheet) that the two skin
/// operations hand to the application unchanged.
inline constexpr int SkinCount = 33;

/// The skin data block n (1 to 33); empty for any other number.
QByteArray SkinData(int skinId);

/// The contrast ratio of two colours (1 to 21) by relative luminance; ordinary text wants 4.5.
double SkinContrast(const QColor &a, const QColor &b);

/// Skins every window of the program with the given block, replacing any skin in use.
void SkinH_AttachRes(const char *data, qsizetype length);
/// Removes the skin; windows return to the system style.
void SkinH_Detach();

/// Applies skin n when it is 1 to 33; any other number does nothing.
void ApplySkin(int skinId);
/// Start-up: below 1 the plain system style, 1 to 33 that skin, above 33 nothing.
void ApplySkinAtStart(int skinId);

/// One item of the menu "&W.窗口主题" after "关闭皮肤"; skin 0 marks the item without an action.
struct SkinMenuItem
{
    QString text;
    int skinId;
};
const QList<SkinMenuItem> &SkinMenuItems();
