// QFileDialog behind the file-dialog service.
#include "services/FileDialogs.h"

#include <QFileDialog>

#include "platform/HostFileSystem.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel {

// Parts are read in description/patterns pairs. Each ";" becomes a blank, and any " (...)" is cut
// from the description before it is written again. For example, "Books (*.a;*.b)|*.a;*.b|All|*"
// gives "Books (*.a *.b);;All (*)". An unpaired last part is ignored.
std::string QtFilter(const std::string& filter) {
    std::vector<std::string> parts = Split(filter, '|');
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';') c = ' ';
        std::string description = parts[i];
        if (size_t open = description.find(" ("); open != std::string::npos)
            description.erase(open);
        if (!out.empty()) out += ";;";
        out += description + " (" + patterns + ")";
    }
    return out;
}

namespace {

std::optional<std::string> Ask(QWidget* parent, HostFileSystem& fs, const std::string& filter,
                               const std::string& initialName, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Saving asks no overwrite question, so any overwrite check is left to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QString::fromStdString(QtFilter(filter)));
    const std::string initial = Trim(initialName);
    if (!initial.empty()) {
        // The folder is converted to a host path. If that fails, the dialog keeps its own folder
        // but still preselects the name.
        const std::string full = FullPath(initial);
        if (auto folder = fs.ToHost(ExtractFilePath(full)))
            dialog.setDirectory(QString::fromStdString(*folder));
        dialog.selectFile(QString::fromStdString(ExtractFileName(full)));
    }
    // Cancelling, or accepting with nothing selected, gives nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The host path is returned in Windows form, like the names that come in.
    return HostToWindows(dialog.selectedFiles().first().toStdString());
}

}  // namespace

std::optional<std::string> QtFileDialogs::OpenFile(QWidget* parent, const std::string& filter,
                                                   const std::string& initialName) {
    return Ask(parent, fs_, filter, initialName, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileDialogs::SaveFile(QWidget* parent, const std::string& filter,
                                                   const std::string& initialName) {
    return Ask(parent, fs_, filter, initialName, QFileDialog::AcceptSave);
}

}  // namespace quobel
