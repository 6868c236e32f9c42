// The extension of the verification payload: one settings row per
// extremisation and load collective, and the element rows they point to.
#include "extr_int.h"
#include "nwpayload.h"

#include <algorithm>
#include <cstring>

namespace {

const char kModule[] = "trovnwfc";

// Column 1 is the row's start among the element rows; its default of -1 makes Get_Element_Rows
// return null.
const int32_t kDefaultSettings[TROV_SETTINGS_WIDTH] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0};
const int32_t kDefaultElement[TROV_ELEMENT_WIDTH] = {-1, 1};

// Grows or shrinks rows of `width` ints to n, new rows from `fill`.
template <int W>
int resize_rows(int32_t (**rows)[W], int32_t* count, int32_t* capacity, int n, const int32_t* fill,
                const char* function)
{
    if (n < 0) n = 0;
    // Grows at least twofold: capacity 4 becomes 8 for n = 5, but 20 for n = 20. The sum runs in
    // 64 bits, so the size check sees the true value. On failure rows, count and capacity stay as
    // they were.
    if (n > *capacity) {
        int64_t want = std::max<int64_t>(n, int64_t(*capacity) * 2);
        if (want > INT32_MAX / int64_t(sizeof(int32_t[W]))) return 0;
        auto* more = static_cast<int32_t(*)[W]>(
            Realloc_With_Source(kModule, __LINE__, function, *rows, size_t(want) * sizeof(int32_t[W])));
        if (!more) return 0;
        *rows = more;
        *capacity = static_cast<int32_t>(want);
    }
    // Shrinking only lowers the count; rows regained later are filled with the defaults again, not
    // with their old content.
    for (int i = *count; i < n; ++i) std::memcpy((*rows)[i], fill, sizeof(int32_t[W]));
    *count = n;
    return 1;
}

} // namespace

Trov_Nachweis_Data* Create_Trov_Nachweis_Data(void)
{
    return extr::alloc<Trov_Nachweis_Data>(kModule, __LINE__, __func__);
}

// The two row arrays go first, since their pointers are in the struct.
void Destroy_Trov_Nachweis_Data(Trov_Nachweis_Data* data)
{
    if (!data) return;
    Free_With_Source(kModule, __LINE__, __func__, data->settings);
    Free_With_Source(kModule, __LINE__, __func__, data->elements);
    Free_With_Source(kModule, __LINE__, __func__, data);
}

int Resize_Trov_Nachweis_Data(Trov_Nachweis_Data* data, int rows)
{
    return data ? resize_rows<TROV_SETTINGS_WIDTH>(&data->settings, &data->n_settings, &data->capacity_settings, rows,
                                                   kDefaultSettings, __func__)
                : 0;
}

int Resize_Trov_Nachweis_Data_LkSup(Trov_Nachweis_Data* data, int rows)
{
    return data ? resize_rows<TROV_ELEMENT_WIDTH>(&data->elements, &data->n_elements, &data->capacity_elements, rows,
                                                  kDefaultElement, __func__)
                : 0;
}

// Never returns null: an index out of range gets the shared defaults. A later resize may move the
// rows, so don't keep the pointer across one.
const int32_t* Get_Settings_Row(const Trov_Nachweis_Data* data, int index)
{
    if (!data || index < 0 || index >= data->n_settings) return kDefaultSettings;
    return data->settings[index];
}

const int32_t (*Get_Element_Rows(const Trov_Nachweis_Data* data, int index))[TROV_ELEMENT_WIDTH]
{
    if (!data || index < 0 || index >= data->n_settings) return nullptr;
    // Only the start is checked, and the length is not returned: with start 3 and five element
    // rows, the caller may read rows 3 and 4 and no further.
    int32_t start = data->settings[index][1];
    if (start < 0 || start >= data->n_elements) return nullptr;
    return data->elements + start;
}
