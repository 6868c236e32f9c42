// The caller's reader of Kraftwahl.res (single-cut form), for the
// programs that start the forces selection.
#include "kraftwahl.h"

#include "ptrarr.h"

#include <cstring>
#include <string>

namespace {

const char kModule[] = "kw_resread";

// A text between the bytes 0xAE and 0xAF after white space; false at the
// end of the file or without the opening byte.
bool read_delimited(FILE* stream, std::string& text) {
    text.clear();
    int c;
    do
        c = std::fgetc(stream);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    if (c != 0xAE) return false;
    while ((c = std::fgetc(stream)) != EOF) {
        if (c == 0xAF) return true;
        text += static_cast<char>(c);
    }
    return false;
}

// An empty text becomes null, which is also what a text not read looks like. Other texts are
// copies that Free_Selection_Result releases.
char* owned_or_none(const std::string& text) {
    return text.empty() ? nullptr : Strdup_With_Source(kModule, __LINE__, __func__, text.c_str());
}

} // namespace

// Also copes with a partly read result, because the rows were zeroed before reading. Afterwards
// the result is empty; the structure itself stays with the caller.
void Free_Selection_Result(SELECTION_RESULT* result) {
    if (!result) return;
    for (int i = 0; result->row && i < result->rows; ++i) {
        Free_With_Source(kModule, __LINE__, __func__, result->row[i].values);
        for (char* text : result->row[i].texts)
            Free_With_Source(kModule, __LINE__, __func__, text);
    }
    Free_With_Source(kModule, __LINE__, __func__, result->row);
    result->row = nullptr;
    result->rows = result->values = 0;
}

// Returns the number of rows, or 0 with an empty result. The old contents are overwritten without
// being freed, so a filled result must go through Free_Selection_Result first. A file of the
// MULTICUT form fails at the "V:" and gives 0.
int Read_Selection_Result_File(const char* path, SELECTION_RESULT* result) {
    if (!result) return 0;
    *result = SELECTION_RESULT{0, 0, nullptr};
    FILE* stream = path ? std::fopen(path, "r") : nullptr;
    if (!stream) return 0;
    int version = 0, rows = 0, values = 0;
    if (std::fscanf(stream, " V:%d", &version) != 1 ||
        std::fscanf(stream, "%d%d", &rows, &values) != 2 || rows <= 0 || values <= 0) {
        std::fclose(stream);
        return 0;
    }
    result->row = static_cast<SELECTION_ROW*>(Alloc_With_Source(
        kModule, __LINE__, __func__, sizeof(SELECTION_ROW) * static_cast<size_t>(rows)));
    if (!result->row) {
        std::fclose(stream);
        return 0;
    }
    // Must come before the first row is read: after an error Free_Selection_Result walks all rows,
    // including those not reached, and needs null pointers there.
    std::memset(static_cast<void*>(result->row), 0,
                sizeof(SELECTION_ROW) * static_cast<size_t>(rows));
    result->rows = rows;
    result->values = values;
    std::string text;
    bool ok = true;
    for (int i = 0; i < rows && ok; ++i) {
        SELECTION_ROW& row = result->row[i];
        row.values = static_cast<float*>(Alloc_With_Source(
            kModule, __LINE__, __func__, sizeof(float) * static_cast<size_t>(values)));
        ok = row.values != nullptr;
        // Numbers that do not convert are as bad as a broken text: garbage
        // must not become forces.
        for (int k = 0; ok && k < values; ++k)
            ok = std::fscanf(stream, "%f", &row.values[k]) == 1;
        ok = ok && std::fscanf(stream, "%d%f", &row.number, &row.value) == 2;
        for (int k = 0; ok && k < 2; ++k) {
            ok = read_delimited(stream, text);
            if (ok) row.texts[k] = owned_or_none(text);
        }
    }
    if (!ok) {
        std::fclose(stream);
        Free_Selection_Result(result);
        return 0;
    }
    int count = -1, used = 0;
    // %n is not counted in the return value and is reached only once "Info" has matched, so used >
    // 0 is the proof that the word was there.
    if (std::fscanf(stream, "%d Info%n", &count, &used) == 1 && used > 0 && count == rows) {
        // A broken info part keeps the rows; the texts not read stay empty.
        for (int i = 0; i < rows && ok; ++i)
            for (int k = 0; ok && k < 5; ++k) {
                ok = read_delimited(stream, text);
                // Places 2 to 6 take cut name, comment, description, group name and subgroup name,
                // in the order Write_Selection_Result puts them.
                if (ok) result->row[i].texts[2 + k] = owned_or_none(text);
            }
    }
    std::fclose(stream);
    return rows;
}

// out needs room for result->values floats, the number of components per row given in the file.
int Result_Row_Values(const SELECTION_RESULT* result, int i, float* out) {
    if (!result || !out || i < 0 || i >= result->rows) return 0;
    std::memcpy(out, result->row[i].values, sizeof(float) * static_cast<size_t>(result->values));
    return 1;
}

// Null means an index out of range as well as an empty text.
const char* Result_Row_Text(const SELECTION_RESULT* result, int i, int which) {
    if (!result || i < 0 || i >= result->rows || which < 0 || which > 6) return nullptr;
    return result->row[i].texts[which];
}
