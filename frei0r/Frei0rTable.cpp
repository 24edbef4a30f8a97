/*
 * Turns the effects found by one scan into plug-in descriptors, held in a single static Table
 * whose names and row pointers refer to its own vectors. Each descriptor carries a function
 * compiled for its row number. Calling that function leads back to Instantiate, which looks up the
 * effect by row and passes it to the source, mixer or filter builder.
 */
#include "Frei0rTable.h"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include <frei0r.h>

#include "Frei0rCatalogue.h"
#include "Frei0rFilter.h"
#include "Frei0rMixer.h"
#include "Frei0rSource.h"

namespace
{

// A descriptor's instantiate function has no argument that says which row
// it belongs to, so each row gets its own.
template <size_t... Row>
constexpr std::array<void* (*)(void*), sizeof...(Row)>
instantiate_functions(std::index_sequence<Row...>)
{
    return {{[](void* argument) -> void* { return Frei0rTable::Instantiate(Row, argument); }...}};
}

constexpr auto kInstantiate =
    instantiate_functions(std::make_index_sequence<Frei0rTable::kMaxRows>());

// Instantiate has to make the same choice, since the host reads the record it returns according to
// this type.
int32 plugin_type(int32 frei0rType)
{
    switch (frei0rType) {
    case F0R_PLUGIN_TYPE_SOURCE:
        return TC_SOURCE_PLUGIN;
    case F0R_PLUGIN_TYPE_MIXER2:
        return TC_MIXER_PLUGIN;
    default:
        return TC_FILTER_PLUGIN;
    }
}

struct Table {
    std::vector<Frei0rEffectInfo> effects;
    std::vector<tc_plugin> descriptors;
    std::vector<tc_plugin*> rows;

    Table() : effects(Frei0rCatalogue::Scan(Frei0rCatalogue::SearchPath()))
    {
        // Cut before any name pointer is taken; kInstantiate has only kMaxRows entries, so a
        // further row would index past it.
        if (effects.size() > Frei0rTable::kMaxRows) {
            std::fprintf(stderr, "frei0r: %zu effects found; the first %zu are offered\n",
                         effects.size(), Frei0rTable::kMaxRows);
            effects.resize(Frei0rTable::kMaxRows);
        }
        descriptors.reserve(effects.size());
        for (size_t row = 0; row < effects.size(); row++)
            descriptors.push_back(
                {plugin_type(effects[row].type), effects[row].name.c_str(), kInstantiate[row]});
        // Addresses are taken only once descriptors is full, as growing it could move its
        // elements.
        for (tc_plugin& descriptor : descriptors)
            rows.push_back(&descriptor);
        rows.push_back(nullptr);
    }
};

Table& table()
{
    // Initialised once even if threads race here; a copy's pointers would still refer to the
    // original.
    static Table built;
    return built;
}

} // namespace

tc_plugin** Frei0rTable::Rows()
{
    return table().rows.data();
}

void* Frei0rTable::Instantiate(size_t row, void* argument)
{
    const Table& built = table();
    if (row >= built.effects.size())
        return nullptr;
    const Frei0rEffectInfo& info = built.effects[row];
    switch (info.type) {
    case F0R_PLUGIN_TYPE_SOURCE:
        return frei0r_source_instantiate(info, argument);
    case F0R_PLUGIN_TYPE_MIXER2:
        return frei0r_mixer_instantiate(info);
    default:
        return frei0r_filter_instantiate(info);
    }
}
