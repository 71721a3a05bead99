#pragma once
// Keys: Qt's key events turned into the platform's key messages, once per key, and
// the focus the user gives a control passed on to the program.
#include <QObject>

// The application-wide filter that does it.
QObject* NewKeyFilter(QObject* parent);
