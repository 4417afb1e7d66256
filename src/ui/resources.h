#pragma once

/// Registers the program's built-in resources (":/login/…" and the other prefixes of
/// resources/resources.qrc). The core library is static, so its resource data is linked only
/// when something calls this; every window that reads a ":/" path calls it first. Cheap after
/// the first call.
void InitFenestrixResources();

class QIcon;

/// The program's icon (the one the package installs in the hicolor theme), in every size shipped.
QIcon FenestrixIcon();
