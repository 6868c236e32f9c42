#include "raumschau_resources.h"

#include <QtGlobal>

// Outside any namespace: the macro declares the resource's init function.
static void initRaumschauQrc() {
    Q_INIT_RESOURCE(raumschau);
}

void raumschauInitResources() {
    static bool done = false;
    if (done) return;
    done = true;
    initRaumschauQrc();
}
