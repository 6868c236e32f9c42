// Help keys of the programs' help set (QVE_EXEC.HLP) and their pages.
// number 0: page = target + ".htm#" + key; 0x40000: the target is the page.
#define QVE_QVE_EXEC_INDEX 0x40000 kvl.htm
#define KVL 0 kvl
#define _DESKCHOICE 0 schreibtisch
#define NETWORK_CONNECTION 0 schreibtisch
#define _DESKTOP_IS_LOCKED 0 schreibtisch
#define MESSENGER 0 nachrichten
#define WINSIZE_SHEET 0 projektordner
#define _HISTORY 0 projektordner
#define _OBJEKTNAME 0 objekte
#define CHOICED_PROJNAME 0 objekte
#define NOTES 0 objekte
#define EXLINK 0 objekte
#define KWAGR-TOOL 0 kraftwahl
#define Index 0 werkzeuge
#define _CONFIG_SYMBOLINFOS 0 werkzeuge
#define CONFIG_WINCOLORS 0 werkzeuge
#define CHECK_DRAWER_CATS 0 werkzeuge
#define _DEINSTALL_R7_APPL 0 werkzeuge
#define LASTEXPORT_EXTERN 0 werkzeuge
