// trovdateiwahl: the open and save dialogs of every program, on Qt's own
// (non-native) QFileDialog. Started by the window library with the request
// as arguments (plat_file_dialog_argv); writes the answer file and ends.
// On the headless display it shows nothing and answers from TROVANSWER.
#include "plat/dialog.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/text.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Program texts are CP850 while fromStdString expects UTF-8, so text shown in a dialog is
// converted here. Paths from plat_native skip this step.
QString q(const std::string& cp850) { return QString::fromStdString(plat_cp850_to_utf8(cp850)); }

// A missing DISPLAY counts as headless too, so no QApplication is started without an X display.
bool headless() {
    std::string v;
    if (plat_env_get("TROVDISPLAY", v) && v == "headless") return true;
    return !plat_env_has("DISPLAY");
}

// Qt's filter text: "Description (*.a *.b)".
QStringList filters_of(const PLAT_FILE_DIALOG& d) {
    QStringList list;
    for (const auto& f : d.filters) {
        QString patterns = q(f.second);
        // Patterns arrive separated by semicolons, but Qt wants spaces: "*.a;*.b" becomes "*.a
        // *.b".
        patterns.replace(';', ' ');
        list << q(f.first) + " (" + patterns + ")";
    }
    if (list.isEmpty()) list << "Alle Dateien (*)";
    return list;
}

// Folder mode: an existing folder is the only answer.
std::string folder_refusal(const std::string& path) {
    // An empty result means the folder is accepted; otherwise the text is the reason, in CP850.
    // With the error code, is_directory reports a failed lookup as false instead of throwing, so
    // missing folders, plain files and unreadable paths get the same message.
    std::string native;
    if (plat_path_to_native(path, native) != PLAT_PATH_OK) return "Der Pfad ist ung\x81ltig.";
    std::error_code ec;
    if (!std::filesystem::is_directory(native, ec)) return "Der Ordner existiert nicht.";
    return "";
}

// Returns 1 with chosen set, or 0 with chosen untouched. An unset or empty answer and "Abbrechen"
// all count as cancelling.
int headless_folder(const PLAT_FILE_DIALOG& d, std::string& chosen) {
    std::string answer;
    if (!plat_env_get("TROVANSWER", answer) || answer.empty() || answer == "Abbrechen") return 0;
    std::string why = folder_refusal(answer);
    // Nobody can be asked again here, so a refused folder is reported on stderr and then treated
    // as a cancel.
    if (!why.empty()) {
        plat_write_message(stderr, d.title + ": " + answer + ": " + why + "\n");
        return 0;
    }
    chosen = answer;
    return 1;
}

// The QApplication must exist before any widget and outlive it, so it is declared first; the
// headless route never creates one.
int show_folder(const PLAT_FILE_DIALOG& d, std::string& chosen, int argc, char** argv) {
    QApplication app(argc, argv);
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setWindowTitle(q(d.title.empty() ? std::string("Ordner w\x84hlen") : d.title));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (!d.folder.empty()) dlg.setDirectory(QString::fromStdString(plat_native(d.folder)));
    if (d.owner) {
        // A widget has no windowHandle until its native window exists, and winId forces that. The
        // owner belongs to another process, so it is wrapped by its window id and set as transient
        // parent.
        dlg.winId();
        if (QWindow* w = dlg.windowHandle())
            if (QWindow* parent = QWindow::fromWinId(WId(d.owner))) w->setTransientParent(parent);
    }
    // A refused folder brings the same dialog back after the warning; only a valid choice or a
    // cancel leaves the loop.
    for (;;) {
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return 0;
        std::string path = plat_path_from_native(dlg.selectedFiles().first().toStdString());
        std::string why = folder_refusal(path);
        if (why.empty()) {
            chosen = path;
            return 1;
        }
        QMessageBox::warning(&dlg, dlg.windowTitle(), q(path + "\n" + why));
    }
}

// Counterpart of show_folder for files, with the same return values: 1 with chosen set, 0 on
// cancel.
int show(const PLAT_FILE_DIALOG& d, std::string& chosen, int argc, char** argv) {
    QApplication app(argc, argv);
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The literal is split after \x99 because the following f's are hex digits and would be read
    // as part of the escape.
    dlg.setWindowTitle(q(d.title.empty() ? std::string(d.flags & PLAT_FD_SAVE ? "Speichern unter" : "\x99""ffnen")
                                         : d.title));
    dlg.setAcceptMode(d.flags & PLAT_FD_SAVE ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving is tested first, so the multiple-choice and must-exist flags have no effect on the
    // file mode of a save dialog.
    if (d.flags & PLAT_FD_SAVE) dlg.setFileMode(QFileDialog::AnyFile);
    else if (d.flags & PLAT_FD_MULTI) dlg.setFileMode(QFileDialog::ExistingFiles);
    else if (d.flags & PLAT_FD_FILE_MUST_EXIST) dlg.setFileMode(QFileDialog::ExistingFile);
    else dlg.setFileMode(QFileDialog::AnyFile);
    // Qt's option is the negative of the flag: without PLAT_FD_OVERWRITE_PROMPT the question is
    // switched off.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(d.flags & PLAT_FD_OVERWRITE_PROMPT));
    if (d.flags & PLAT_FD_READONLY) dlg.setOption(QFileDialog::ReadOnly, true);
    QStringList filters = filters_of(d);
    dlg.setNameFilters(filters);
    // filter_index counts from 1, so 2 picks filters[1]; 0 or a number past the end leaves Qt's
    // own preselection.
    if (d.filter_index >= 1 && d.filter_index <= filters.size()) dlg.selectNameFilter(filters[d.filter_index - 1]);
    if (!d.default_ext.empty()) dlg.setDefaultSuffix(q(d.default_ext));
    if (!d.folder.empty()) dlg.setDirectory(QString::fromStdString(plat_native(d.folder)));
    // A preset file with a folder part overrides d.folder, since its directory is set later.
    // "/a/b/c.txt" gives directory "/a/b/" and name "c.txt"; a path ending in a slash sets only
    // the directory.
    if (!d.file.empty()) {
        std::string native = plat_native(d.file);
        size_t slash = native.rfind('/');
        if (slash != std::string::npos) {
            dlg.setDirectory(QString::fromStdString(native.substr(0, slash + 1)));
            native = native.substr(slash + 1);
        }
        if (!native.empty()) dlg.selectFile(QString::fromStdString(native));
    }
    if (d.owner) {
        dlg.winId(); // makes the native window
        if (QWindow* w = dlg.windowHandle())
            if (QWindow* parent = QWindow::fromWinId(WId(d.owner))) w->setTransientParent(parent);
    }
    for (;;) {
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return 0;
        QString file = dlg.selectedFiles().first();
        std::string path = plat_path_from_native(file.toStdString());
        std::string why = plat_file_dialog_refusal(d, path);
        // The offer to create applies only to opening, and only once the path has passed the
        // refusal check. Any reply but Yes returns to the dialog without a further warning.
        if (why.empty() && (d.flags & PLAT_FD_CREATE_PROMPT) && !(d.flags & PLAT_FD_SAVE) &&
            !std::filesystem::exists(file.toStdString())) {
            if (QMessageBox::question(&dlg, dlg.windowTitle(), q(path + " existiert nicht. Anlegen?")) !=
                QMessageBox::Yes)
                continue;
        }
        if (why.empty()) {
            chosen = path;
            return 1;
        }
        QMessageBox::warning(&dlg, dlg.windowTitle(), q(path + "\n" + why));
    }
}

} // namespace

// Exit code 2 means unreadable arguments, 1 that the answer could not be written, and 0 that it
// was written, even after a cancel.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    PLAT_FILE_DIALOG d;
    std::string answer;
    if (!plat_file_dialog_parse(args, d, answer)) {
        std::fprintf(stderr, "trovdateiwahl: unbekannte Argumente\n");
        return 2;
    }
    std::string chosen;
    int r;
    // Folder requests have their own pair of functions because their check differs; in both pairs
    // the headless test decides whether Qt is started at all.
    if (d.flags & PLAT_FD_FOLDER)
        r = headless() ? headless_folder(d, chosen) : show_folder(d, chosen, argc, argv);
    else
        r = headless() ? plat_file_dialog_headless(d, chosen) : show(d, chosen, argc, argv);
    // A cancel is passed on as a null pointer, which keeps it distinct from a chosen path.
    return plat_file_dialog_write_answer(answer, r == 1 ? chosen.c_str() : nullptr) ? 0 : 1;
}
