// trovschriftwahl: the font dialog of every program, on Qt's QFontDialog.
// Started with the request as arguments (plat_font_dialog_argv); writes the
// answer file and ends. On the headless display it shows nothing and
// answers from TROVANSWER.
#include "plat/dialog.h"
#include "plat/env.h"
#include "plat/text.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// TROVDISPLAY set to "headless" wins even when DISPLAY is set; with another value or none, only a
// missing DISPLAY counts as headless.
bool headless() {
    std::string v;
    if (plat_env_get("TROVDISPLAY", v) && v == "headless") return true;
    return !plat_env_has("DISPLAY");
}

// Qt's weight scale (0..99) beside the 100..900 one of the font records.
struct Weight {
    int qt, hundreds;
} const kWeights[] = {{QFont::Thin, 100},   {QFont::ExtraLight, 200}, {QFont::Light, 300},
                      {QFont::Normal, 400}, {QFont::Medium, 500},     {QFont::DemiBold, 600},
                      {QFont::Bold, 700},   {QFont::ExtraBold, 800},  {QFont::Black, 900}};

// Takes the nearest table entry. The strict comparison keeps the earlier one on a tie, so 450
// gives Normal (400), and values beyond the table end at Thin or Black.
int qt_weight(int hundreds) {
    const Weight* best = &kWeights[0];
    for (const Weight& w : kWeights)
        if (std::abs(w.hundreds - hundreds) < std::abs(best->hundreds - hundreds)) best = &w;
    return best->qt;
}

int hundreds_weight(int qt) {
    const Weight* best = &kWeights[0];
    for (const Weight& w : kWeights)
        if (std::abs(w.qt - qt) < std::abs(best->qt - qt)) best = &w;
    return best->hundreds;
}

int show(const PLAT_FONT_CHOICE& initial, const std::string& title, uint64_t owner, PLAT_FONT_CHOICE& chosen,
         int argc, char** argv) {
    QApplication app(argc, argv);
    QFont font(QString::fromStdString(plat_cp850_to_utf8(initial.face.empty() ? "Arial" : initial.face)));
    // Tenths become points, so 105 gives 10.5; zero or a negative size falls back to 10 points.
    font.setPointSizeF(initial.point_tenths > 0 ? initial.point_tenths / 10.0 : 10.0);
    font.setWeight(qt_weight(initial.weight));
    font.setItalic(initial.italic);
    if (initial.fixed_pitch) font.setStyleHint(QFont::TypeWriter);
    QFontDialog dlg(font);
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    dlg.setOption(QFontDialog::ScalableFonts, true);
    dlg.setWindowTitle(QString::fromStdString(plat_cp850_to_utf8(title.empty() ? "Schriftart" : title)));
    if (owner) {
        // Asking for the id makes Qt create the native window now; before that windowHandle()
        // would be null and the owner could not be set.
        dlg.winId();
        if (QWindow* w = dlg.windowHandle())
            if (QWindow* parent = QWindow::fromWinId(WId(owner))) w->setTransientParent(parent);
    }
    if (dlg.exec() != QDialog::Accepted) return 0;
    QFont f = dlg.selectedFont();
    chosen.face = plat_utf8_to_cp850(f.family().toStdString());
    // Adding 0.5 before the cut rounds to the nearest tenth: 10.26 points give 103.
    chosen.point_tenths = int(f.pointSizeF() * 10 + 0.5);
    chosen.weight = hundreds_weight(f.weight());
    chosen.italic = f.italic();
    // QFontInfo describes the font actually matched on this system, whereas QFont would only
    // repeat what was requested.
    chosen.fixed_pitch = QFontInfo(f).fixedPitch();
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    PLAT_FONT_CHOICE initial, chosen;
    std::string title, answer;
    uint64_t owner = 0;
    if (!plat_font_dialog_parse(args, initial, title, owner, answer)) {
        std::fprintf(stderr, "trovschriftwahl: unbekannte Argumente\n");
        return 2;
    }
    // The headless branch never constructs a QApplication, which would end the process when no
    // display can be opened.
    int r = headless() ? plat_font_dialog_headless(initial, chosen) : show(initial, title, owner, chosen, argc, argv);
    // A cancelled dialog also writes an answer and exits with 0, so the caller can tell it from a
    // failed helper; 1 means the answer could not be written.
    return plat_font_dialog_write_answer(answer, r == 1 ? &chosen : nullptr) ? 0 : 1;
}
