// Druckhof: the print manager. Takes a print job (the file named on the
// command line, else TEMP\#PRINT.JOB), answers device queries, outputs
// unattended jobs and otherwise opens its main sheet.
#include "druckhof/job.h"

int main(int argc, char** argv) { return Druckhof_Main(argc, argv); }
