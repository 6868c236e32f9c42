// Section copies of the annex editor: the destination takes the parameters
// and keeps its own bookkeeping (versions, the EC3 NA switch).
#include "nad.h"

#include <cstring>

namespace {

// The whole record but its version.
template <class T> void copy_keeping_version(T* d, const T* s) {
    if (!d || !s) return;
    int32_t version = d->version;
    *d = *s;
    d->version = version;
}

} // namespace

void Copy_EC0_Params(EC0_PARAMS* d, const EC0_PARAMS* s) {
    copy_keeping_version(d, s);
}

void Copy_EC2_Params(EC2_PARAMS* d, const EC2_PARAMS* s) {
    if (!d || !s) return;
    int32_t version = d->version;
    double v1 = d->value_v1, token = d->value_token;
    *d = *s;
    d->version = version;
    d->value_v1 = v1;
    d->value_token = token;
}

void Copy_EC3_1_Params(EC3_1_PARAMS* d, const EC3_1_PARAMS* s) {
    copy_keeping_version(d, s);
}

void Copy_EC3_8_Params(EC3_8_PARAMS* d, const EC3_8_PARAMS* s) {
    copy_keeping_version(d, s);
}

void Copy_EC3_Params(EC3_PARAMS* d, const EC3_PARAMS* s) {
    if (!d || !s) return;
    Copy_EC3_1_Params(&d->part1, &s->part1);
    Copy_EC3_8_Params(&d->part8, &s->part8);
}

void Copy_EC5_Params(EC5_PARAMS* d, const EC5_PARAMS* s) {
    copy_keeping_version(d, s);
}

void Copy_EC6_Params(EC6_PARAMS* d, const EC6_PARAMS* s) {
    if (d && s) *d = *s;
}

void Copy_EC9_Params(EC9_PARAMS* d, const EC9_PARAMS* s) {
    copy_keeping_version(d, s);
}
