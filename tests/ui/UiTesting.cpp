/*
 * Writes a layout text byte for byte into a named file in a temporary folder, and throws if the
 * folder or the file cannot be made, so a test never reads a layout that was not written.
 */
#include "tests/ui/UiTesting.h"

#include <QFile>

#include <stdexcept>

LayoutFile::LayoutFile(const std::string& text, const QString& name) {
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    path_ = dir_.filePath(name);
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0) {
        throw std::runtime_error("cannot write " + path_.toStdString());
    }
}
