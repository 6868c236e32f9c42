// Action and verification records for the export-file tests, in place of
// the verification readers: a flat list of records, found by kind and ID in
// list order, handed to the export file through its reader table.
#pragma once
#include "qveexport.h"

#include <cstdio>
#include <cstring>
#include <deque>

struct FakeRecord {
    int kind; // QXP_RECORD_*
    QVEName name;
    FakeRecord* owner = nullptr; // action of a partial action, verification of the rest
    FakeRecord* group = nullptr; // generating group of a load collective
    FakeRecord* outer = nullptr; // extremisation an extremisation is nested in
};

struct FakeGroups {
    std::deque<FakeRecord> records;
    int reads = 0;
    int destroys = 0;
    bool fail_verifications = false;

    FakeRecord* add(int kind, int number, int id, const char* name, FakeRecord* owner = nullptr) {
        FakeRecord r{kind, QVEName{0, number, id, name ? strdup(name) : nullptr, nullptr}, owner};
        records.push_back(r);
        return &records.back();
    }
    ~FakeGroups() {
        for (FakeRecord& r : records) Destroy_QVEName(&r.name);
    }
};

// The one set of records the table below answers from.
inline FakeGroups*& fake_groups()
{
    static FakeGroups* current = nullptr;
    return current;
}

inline const QVEEXPORT_GROUP_READERS* fake_readers()
{
    static const QVEEXPORT_GROUP_READERS table = {
        [](FILE*) -> EinwirkungsGruppe* {
            ++fake_groups()->reads;
            return reinterpret_cast<EinwirkungsGruppe*>(fake_groups());
        },
        [](FILE*, EinwirkungsGruppe*) -> NachweisGruppe* {
            if (fake_groups()->fail_verifications) return nullptr;
            return reinterpret_cast<NachweisGruppe*>(&fake_groups()->records);
        },
        [](EinwirkungsGruppe*) { ++fake_groups()->destroys; },
        [](NachweisGruppe*) { ++fake_groups()->destroys; },
        [](EinwirkungsGruppe*, NachweisGruppe*, int type, int32_t id, void** owner, void** item) -> int {
            int kind = QVEExport_Item_Kind(type);
            for (FakeRecord& r : fake_groups()->records) {
                if (r.kind != kind || r.name.ID != id) continue;
                // Load collectives of type 5 are those listed directly, of type 6 those a group made.
                if (type == 5 && r.group) continue;
                if (type == 6 && !r.group) continue;
                if (type == 4 && r.outer) continue;
                if (type == 10 && !r.outer) continue;
                *item = &r;
                *owner = (type == 3 || type == 8) ? &r : r.owner;
                return 1;
            }
            return 0;
        },
        [](int, const void* record) -> const QVEName* {
            return record == &fake_groups()->records ? &fake_groups()->records.front().name
                                                     : &static_cast<const FakeRecord*>(record)->name;
        },
        [](const void* lc) -> void* { return static_cast<const FakeRecord*>(lc)->group; },
        [](const void* ext) -> void* { return static_cast<const FakeRecord*>(ext)->outer; },
    };
    return &table;
}

// Installs the records and the table for one test.
struct FakeReadersInstalled {
    // A file read with the fake records is freed with them, before the
    // previous readers come back.
    const QVEEXPORT_GROUP_READERS* previous;
    QVEExportFile* file;
    explicit FakeReadersInstalled(FakeGroups& g, QVEExportFile* read_with = nullptr)
        : previous(Get_QVEExport_Group_Readers()), file(read_with) {
        fake_groups() = &g;
        Set_QVEExport_Group_Readers(fake_readers());
    }
    ~FakeReadersInstalled() {
        if (file) Free_QVEExportFile(file);
        Set_QVEExport_Group_Readers(previous);
        fake_groups() = nullptr;
    }
};
