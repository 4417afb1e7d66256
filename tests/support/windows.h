#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

/// For every test program's cleanup(): fails when a test left a top-level window open.
#define VERIFY_NO_WINDOW_LEFT_OPEN()                                                                       \
    do {                                                                                                   \
        QStringList open_;                                                                                 \
        for (QWidget *window_ : QApplication::topLevelWidgets()) {                                         \
            if (window_->isVisible())                                                                      \
                open_ << (window_->objectName().isEmpty() ? QString::fromLatin1(window_->metaObject()->className()) \
                                                          : window_->objectName());                        \
        }                                                                                                  \
        QVERIFY2(open_.isEmpty(), qPrintable(QStringLiteral("windows left open: ") + open_.join(QStringLiteral(", ")))); \
    } while (false)
