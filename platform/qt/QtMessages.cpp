#include <vantir/platform/qt/QtMessages.h>

#include <QString>
#include <QtGlobal>

#include <cstring>

namespace {

QtMessageHandler g_previous = nullptr;
bool g_installed = false;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg && IsQuietQtMessage(message.toUtf8().constData())) return;
  if (g_previous) g_previous(type, context, message);
}

}  // namespace

bool IsQuietQtMessage(const char* message) {
  // Without a session manager XDG_RUNTIME_DIR is often unset; the toolkit picks a
  // directory of its own and works on.
  static const char* const kQuiet[] = {"QStandardPaths: XDG_RUNTIME_DIR not set"};
  for (const char* quiet : kQuiet)
    if (std::strncmp(message, quiet, std::strlen(quiet)) == 0) return true;
  return false;
}

void InstallQtMessageFilter() {
  if (g_installed) return;
  g_installed = true;
  g_previous = qInstallMessageHandler(&Filter);
}
