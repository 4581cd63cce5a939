#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zendrilo {

// The shell's "open" for documents, web addresses and mailto: links. The
// result is never examined, as the callers expect.
void ShellExecute(QWidget* owner, const QString& verb, const QString& target,
                  const QString& parameters, const QString& directory, int showCommand);

constexpr int SW_SHOW = 5;

// The usual call: "open" the target with no parameters, shown normally.
void openDocument(QWidget* owner, const QString& target);

struct ShellCall {
    QWidget* owner;
    QString verb;
    QString target;
    QString parameters;
    QString directory;
    int showCommand;
};
// Tests record the calls instead of opening anything; an empty function
// restores the real shell.
using ShellOpenDouble = std::function<void(const ShellCall&)>;
void setShellOpenDouble(ShellOpenDouble handler);

} // namespace zendrilo
