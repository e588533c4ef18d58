/*
 * Copies what a plug-in's data declares about its editors out of lilv into plain EditorFacts. The
 * whole walk runs under the world's lock, since reading an editor's features can load more data
 * into that world. Every string kept is a copy, so the result holds no lilv pointer.
 */
#include "platform/au/lv2/Lv2EditorFacts.h"

#include "platform/au/lv2/Lv2Plugin.h"
#include "platform/au/lv2/Lv2World.h"

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <mutex>
#include <string>

namespace au::lv2 {

namespace {

// Empty for a null node, a node that is no URI, or a URI lilv cannot turn into a file path. The
// parsed path is the caller's to free, hence the copy.
std::string filePath(const LilvNode* uri)
{
    if (!uri || !lilv_node_is_uri(uri))
        return {};
    char* path = lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr);
    if (!path)
        return {};
    std::string result(path);
    lilv_free(path);
    return result;
}

// The world's lock must be held here: the load below changes the world that the query then reads.
std::vector<std::string> requiredFeatures(LilvWorld* world, const LilvNode* editor)
{
    std::vector<std::string> features;
    LilvNode* required = lilv_new_uri(world, LV2_CORE__requiredFeature);
    // An editor's own data often lives in a file of its own, read only when asked for.
    lilv_world_load_resource(world, editor);
    if (LilvNodes* nodes = lilv_world_find_nodes(world, editor, required, nullptr)) {
        LILV_FOREACH(nodes, i, nodes)
        features.emplace_back(lilv_node_as_string(lilv_nodes_get(nodes, i)));
        lilv_nodes_free(nodes);
    }
    lilv_node_free(required);
    return features;
}

} // namespace

std::vector<EditorFacts> readEditors(const Plugin& plugin)
{
    std::vector<EditorFacts> editors;
    std::lock_guard lock(plugin.world->mutex());
    LilvUIs* uis = lilv_plugin_get_uis(plugin.plugin);
    if (!uis)
        return editors;
    LILV_FOREACH(uis, i, uis)
    {
        const LilvUI* ui = lilv_uis_get(uis, i);
        EditorFacts facts;
        facts.uri = lilv_node_as_uri(lilv_ui_get_uri(ui));
        const LilvNodes* classes = lilv_ui_get_classes(ui);
        LILV_FOREACH(nodes, j, classes)
        facts.classes.emplace_back(lilv_node_as_uri(lilv_nodes_get(classes, j)));
        facts.binaryPath = filePath(lilv_ui_get_binary_uri(ui));
        facts.bundlePath = filePath(lilv_ui_get_bundle_uri(ui));
        facts.requiredFeatures = requiredFeatures(plugin.world->lilv(), lilv_ui_get_uri(ui));
        editors.push_back(std::move(facts));
    }
    // The URIs and classes read above belong to this collection, so it is freed after the last of
    // them is copied.
    lilv_uis_free(uis);
    return editors;
}

} // namespace au::lv2
