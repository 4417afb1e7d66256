#pragma once

class QApplication;

/// Starts the program inside a running QApplication: translations, configuration, the main
/// window. Returns the exit code.
int RunFenestrix(QApplication &app);

/// Loads Qt's own Chinese translations so that standard buttons and dialogs read in Chinese.
void InstallChineseTranslations(QApplication &app);
