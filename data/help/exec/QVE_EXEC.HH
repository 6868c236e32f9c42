// Help keys of the programs' help set (QVE_EXEC.HLP) and their pages.
// number 0: page = target + ".htm#" + key; 0x40000: the target is the page.
#define QVE_QVE_EXEC_INDEX 0x40000 kvl.htm
#define KVL 0 kvl
