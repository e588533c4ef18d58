#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace olbrix::test {

// A user's plug-in folder at scale: `count` small bundles, each a manifest and a data file of one
// stereo effect with three controls, every one naming the same binary (`binary`, outside the
// bundles). Plug-in `i` is "urn:olbrix:population:i", named "Population i".
inline std::string populationURI(int index)
{
    return "urn:olbrix:population:" + std::to_string(index);
}

inline std::filesystem::path populationBundle(const std::filesystem::path& folder, int index)
{
    return folder / ("population-" + std::to_string(index) + ".lv2");
}

// Writes (or rewrites) the data file of plug-in `index`; `name` is its doap:name.
inline void writePopulationData(const std::filesystem::path& folder, int index, const std::string& name)
{
    std::ofstream data(populationBundle(folder, index) / "plugin.ttl", std::ios::trunc);
    data << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
            "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
            "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n\n"
         << "<" << populationURI(index) << "> a lv2:Plugin , lv2:AmplifierPlugin ;\n"
         << "    doap:name \"" << name
         << "\" ;\n"
            "    doap:maintainer [ foaf:name \"Population Audio\" ] ;\n"
            "    lv2:minorVersion 1 ; lv2:microVersion "
         << index % 100 << " ;\n";
    const char* audio[] = { "in_l", "in_r", "out_l", "out_r" };
    data << "    lv2:port ";
    for (int port = 0; port < 4; ++port)
        data << "[ a lv2:AudioPort , lv2:" << (port < 2 ? "InputPort" : "OutputPort") << " ; lv2:index "
             << port << " ; lv2:symbol \"" << audio[port] << "\" ; lv2:name \"" << audio[port]
             << "\" ] ,\n      ";
    for (int port = 4; port < 7; ++port)
        data << "[ a lv2:ControlPort , lv2:InputPort ; lv2:index " << port << " ; lv2:symbol \"c" << port
             << "\" ; lv2:name \"Control " << port
             << "\" ; lv2:default 0.5 ; lv2:minimum 0.0 ; "
                "lv2:maximum 1.0 ]"
             << (port < 6 ? " ,\n      " : " .\n");
}

inline void writePopulationBundle(
    const std::filesystem::path& folder, int index, const std::filesystem::path& binary)
{
    const auto bundle = populationBundle(folder, index);
    std::filesystem::create_directories(bundle);
    std::ofstream manifest(bundle / "manifest.ttl", std::ios::trunc);
    manifest << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
             << "<" << populationURI(index) << "> a lv2:Plugin ;\n"
             << "    lv2:binary <file://" << binary.string() << "> ;\n"
             << "    rdfs:seeAlso <plugin.ttl> .\n";
    writePopulationData(folder, index, "Population " + std::to_string(index));
}

inline void writePopulation(
    const std::filesystem::path& folder, int count, const std::filesystem::path& binary)
{
    for (int i = 0; i < count; ++i)
        writePopulationBundle(folder, i, binary);
}

} // namespace olbrix::test
