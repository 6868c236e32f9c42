// Druckhof: the print manager. Takes a print job (the file named on the
// command line, else TEMP\#PRINT.JOB), answers device queries, outputs
// unattended jobs and otherwise opens its main sheet. The interpreter
// prints the lists in the device's language through the translation
// tables.
#include "druckhof/job.h"
#include "druckhof/translate.h"

int main(int argc, char** argv) {
    Install_Translation_Hooks();
    return Druckhof_Main(argc, argv);
}
