// Hilfsblick -x: closes the help windows of this user (asks the running
// Hilfeleser over its per-user socket). Exit 0 also when none runs.
#include "hilfekanal.h"

#include <plat/text.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "-x") != 0) {
        plat_write_message(stderr, CP850("Aufruf: Hilfsblick -x\n"
                                         "  -x  schließt die Hilfefenster dieses Benutzers\n"));
        return 2;
    }
    QCoreApplication app(argc, argv);
    QString why;
    switch (hilfekanal::send({QStringLiteral("ende")}, 5000, &why)) {
    case hilfekanal::Sent:
    case hilfekanal::NoViewer:
        return 0;
    case hilfekanal::Refused:
        break;
    }
    std::string text = plat_utf8_to_cp850(why.toStdString());
    plat_message(stderr, "%s%s\n", CP850("Hilfsblick: Hilfe nicht geschlossen: "), text.c_str());
    return 1;
}
