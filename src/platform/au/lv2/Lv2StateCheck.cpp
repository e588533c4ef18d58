/*
 * Parses a saved state's Turtle into a flat list of statements, then walks that graph as a tree of
 * atoms and returns the first reason to refuse it. Reading drives serd from its constructor and
 * expands names to full URIs as statements arrive; Shape indexes the result by subject and
 * descends from the one preset into its state and ports. Both keep a single m_fault that later
 * failures do not replace. Shape holds pointers into Reading's statements, so the Reading must
 * outlive it and the vector must stay unchanged during check().
 */
#include "platform/au/lv2/Lv2StateCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <map>
#include <memory>
#include <serd/serd.h>
#include <set>
#include <utility>
#include <vector>

namespace au::lv2 {

namespace {

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXsd = "http://www.w3.org/2001/XMLSchema#";
constexpr std::string_view kRdfs = "http://www.w3.org/2000/01/rdf-schema#";
// Compared with a literal's expanded datatype, so it matches whatever prefix the text chose. No
// midi prefix is predeclared below; a text that abbreviates this URI must declare one itself.
constexpr std::string_view kMidiEvent = "http://lv2plug.in/ns/ext/midi#MidiEvent";

// Set in the environment before parsing, so a text may use atom: or state: without declaring it. A
// declaration in the text for the same name replaces the one given here.
constexpr std::pair<const char*, const char*> kLilvPrefixes[] = {
    { "atom", LV2_ATOM_PREFIX },
    { "lv2", LV2_CORE_PREFIX },
    { "pset", LV2_PRESETS_PREFIX },
    { "rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#" },
    { "rdfs", "http://www.w3.org/2000/01/rdf-schema#" },
    { "state", LV2_STATE_PREFIX },
    { "xsd", "http://www.w3.org/2001/XMLSchema#" },
};

std::string uriIn(std::string_view space, std::string_view name)
{
    return std::string(space) + std::string(name);
}

// One node of the graph as lilv's model would hold it: a URI (expanded), a blank node (by its
// label) or a literal (with its expanded datatype or language).
struct Node {
    enum class Kind { uri, blank, literal };
    Kind kind = Kind::uri;
    std::string value;
    std::string datatype;
    std::string language;

    bool isUri(std::string_view uri) const { return kind == Kind::uri && value == uri; }
    // Unique among the graph's subjects.
    std::string key() const { return (kind == Kind::blank ? "_:" : "<") + value; }
};

// The predicate is a bare string because Turtle allows nothing but a URI there, while a subject or
// an object may be of another kind and needs a whole Node.
struct Statement {
    Node subject;
    std::string predicate;
    Node object;
};

// The text read by serd into statements, refusing at the first thing lilv could not take.
class Reading {
public:
    // Does the whole parse. Afterwards either fault() gives a reason, and the statements may be
    // incomplete, or statements() holds the full graph; callers must look at fault() first.
    explicit Reading(std::string_view text)
        : m_env(serd_env_new(nullptr), serd_env_free)
    {
        // lilv reads a state with these prefixes declared, and writes one leaning on them.
        for (const auto& [name, uri] : kLilvPrefixes)
            serd_env_set_prefix_from_strings(m_env.get(), reinterpret_cast<const std::uint8_t*>(name),
                reinterpret_cast<const std::uint8_t*>(uri));
        // serd reads up to a terminating NUL, which a string_view does not promise, so the text is
        // copied. stateTextFault() has already refused an embedded NUL, which would end the parse
        // early.
        const std::string terminated(text);
        std::unique_ptr<SerdReader, void (*)(SerdReader*)> reader(
            serd_reader_new(SERD_TURTLE, this, nullptr, onBase, onPrefix, onStatement, nullptr),
            serd_reader_free);
        // In strict mode serd reports errors that its lax mode would tolerate. This must be set
        // before the read starts.
        serd_reader_set_strict(reader.get(), true);
        serd_reader_set_error_sink(reader.get(), onError, this);
        const SerdStatus status = serd_reader_read_string(
            reader.get(), reinterpret_cast<const std::uint8_t*>(terminated.c_str()));
        // SERD_FAILURE is serd's non-fatal status, so just the codes above it count as errors. A
        // fault already recorded by a callback says more than this general wording and is kept.
        if (!m_fault && status > SERD_FAILURE)
            m_fault = "is not valid Turtle";
    }

    const std::optional<std::string>& fault() const { return m_fault; }
    std::vector<Statement>& statements() { return m_statements; }

private:
    static Reading& of(void* handle) { return *static_cast<Reading*>(handle); }

    // Recording the base lets later relative URIs resolve against it. The environment starts
    // without one, so a relative URI in a text with no @base stays relative and is refused by
    // uri().
    static SerdStatus onBase(void* handle, const SerdNode* uri)
    {
        return serd_env_set_base_uri(of(handle).m_env.get(), uri);
    }

    static SerdStatus onPrefix(void* handle, const SerdNode* name, const SerdNode* uri)
    {
        return serd_env_set_prefix(of(handle).m_env.get(), name, uri);
    }

    // Turns the first error into the fault's wording. serd may report again after a callback has
    // stopped it, and those follow-up reports must not hide the original reason.
    static SerdStatus onError(void* handle, const SerdError* error)
    {
        Reading& reading = of(handle);
        if (reading.m_fault)
            return SERD_SUCCESS;
        char words[160] = {};
        va_list arguments;
        // Formatting uses up an argument list, so it works on a copy and leaves the one serd owns
        // as it was.
        va_copy(arguments, *error->args);
        std::vsnprintf(words, sizeof(words), error->fmt, arguments);
        va_end(arguments);
        std::string said(words);
        // serd's messages may end in a newline, which would break the sentence the fault is set
        // into.
        while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
            said.pop_back();
        reading.m_fault = "is not valid Turtle (line " + std::to_string(error->line) + ": " + said + ")";
        return SERD_SUCCESS;
    }

    // Copies one statement out of serd's nodes, since their buffers belong to the reader. The &&
    // chain stops at the first part that does not resolve, and node() or uri() has set m_fault by
    // then.
    static SerdStatus onStatement(void* handle, SerdStatementFlags /*flags*/, const SerdNode* /*graph*/,
        const SerdNode* subject, const SerdNode* predicate, const SerdNode* object, const SerdNode* datatype,
        const SerdNode* language)
    {
        Reading& reading = of(handle);
        if (reading.m_fault)
            return SERD_FAILURE;
        Statement statement;
        const bool read = reading.node(*subject, statement.subject)
            && reading.uri(*predicate, statement.predicate) && reading.node(*object, statement.object)
            && (!datatype || reading.uri(*datatype, statement.object.datatype));
        // An error status stops the reader, so nothing after the first bad node is collected.
        if (!read)
            return SERD_ERR_BAD_CURIE;
        if (language)
            statement.object.language = text(*language);
        reading.m_statements.push_back(std::move(statement));
        return SERD_SUCCESS;
    }

    static std::string text(const SerdNode& node)
    {
        return node.buf ? std::string(reinterpret_cast<const char*>(node.buf), node.n_bytes) : std::string();
    }

    // Converts a subject or an object. Blank labels and literals are copied as they stand; full
    // and prefixed URIs both go through uri(), so equal URIs compare equal however they were
    // written.
    bool node(const SerdNode& from, Node& into)
    {
        switch (from.type) {
        case SERD_BLANK:
            into.kind = Node::Kind::blank;
            into.value = text(from);
            return true;
        case SERD_LITERAL:
            into.kind = Node::Kind::literal;
            into.value = text(from);
            return true;
        case SERD_URI:
        case SERD_CURIE:
            into.kind = Node::Kind::uri;
            return uri(from, into.value);
        case SERD_NOTHING:
            break;
        }
        m_fault = "holds a node of no kind";
        return false;
    }

    // Expanded against lilv's prefixes and what the text declared.
    bool uri(const SerdNode& from, std::string& into)
    {
        // The expanded node owns its buffer, so its text is copied before the free. Freeing
        // releases just the buffer; the type field is still readable below.
        SerdNode expanded = serd_env_expand_node(m_env.get(), &from);
        into = text(expanded);
        serd_node_free(&expanded);
        if (expanded.type == SERD_NOTHING || into.empty()) {
            const std::string written = text(from);
            // The message names the prefix with its colon: for x:Foo, find() gives 1 and substr(0,
            // 2) gives x:.
            if (from.type == SERD_CURIE)
                m_fault = "uses the undeclared prefix \u201c" + written.substr(0, written.find(':') + 1)
                    + "\u201d";
            else
                m_fault = "holds the URI \u201c" + written + "\u201d, which does not resolve";
            return false;
        }
        if (!hasScheme(into)) {
            m_fault = "holds the relative URI \u201c" + into + "\u201d";
            return false;
        }
        return true;
    }

    // Tests for a URI scheme: a letter, then letters, digits, +, - or . up to the first colon. For
    // urn:a the colon is at 3 and the three characters before it pass. For a/b:c the colon is also
    // at 3, but the slash fails, so the URI counts as relative.
    static bool hasScheme(const std::string& uri)
    {
        const auto colon = uri.find(':');
        if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(uri[0])))
            return false;
        return std::all_of(uri.begin(), uri.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
    }

    // Holds the predeclared prefixes plus what the text declares, growing as the parse goes on. A
    // name therefore resolves by the declarations that precede it.
    std::unique_ptr<SerdEnv, void (*)(SerdEnv*)> m_env;
    std::vector<Statement> m_statements;
    std::optional<std::string> m_fault;
};

// The statements by subject, and the walk over what lilv and its atom reader will read.
class Shape {
public:
    explicit Shape(std::vector<Statement>& statements)
        : m_statements(statements)
    {
        // Indexes rather than copies the statements. Entries with equal keys keep the order of
        // insertion, so a subject's statements come back in the order of the text.
        for (std::size_t i = 0; i < statements.size(); ++i)
            m_bySubject.emplace(statements[i].subject.key(), i);
    }

    // Checks the preset first, then what hangs below it. Some checks go on after a fault, which is
    // harmless to the answer because fail() keeps the first reason. A preset without lv2:appliesTo
    // is accepted; one that names a different plug-in is not.
    std::optional<std::string> check(std::string_view pluginURI)
    {
        // Null has two meanings here: with m_fault set there were several presets, without it
        // there was none.
        const Node* preset = findPreset();
        if (m_fault)
            return m_fault;
        if (!preset)
            return "holds no saved state";
        if (const Node* plugin = single(*preset, uriIn(LV2_CORE_PREFIX, "appliesTo"), false)) {
            if (!plugin->isUri(pluginURI))
                return "belongs to another plug-in";
        }
        if (const Node* label = single(*preset, uriIn(kRdfs, "label"), false);
            label && label->kind != Node::Kind::literal)
            fail("has a label that is not text");
        if (const Node* state = single(*preset, LV2_STATE__state, false))
            checkState(*state);
        for (const Node* port : all(*preset, uriIn(LV2_CORE_PREFIX, "port")))
            checkPort(*port);
        return m_fault;
    }

private:
    const Node* findPreset()
    {
        const std::string type = uriIn(kRdf, "type");
        const Node* found = nullptr;
        for (const auto& statement : m_statements) {
            if (statement.predicate != type || !statement.object.isUri(LV2_PRESETS__Preset))
                continue;
            // Compares subjects by key, so one preset that states its type twice still counts as
            // one.
            if (found && found->key() != statement.subject.key())
                return fail("holds more than one saved state");
            found = &statement.subject;
        }
        return found;
    }

    // Gives the objects in the order of the text, as pointers into m_statements. A subject that
    // has no statements, such as an empty [ ], gives an empty list.
    std::vector<const Node*> all(const Node& subject, const std::string& predicate) const
    {
        std::vector<const Node*> found;
        const auto [begin, end] = m_bySubject.equal_range(subject.key());
        for (auto it = begin; it != end; ++it) {
            const Statement& statement = m_statements[it->second];
            if (statement.predicate == predicate)
                found.push_back(&statement.object);
        }
        return found;
    }

    // lilv reads one value of these; a second would leave which one to the model's order.
    const Node* single(const Node& subject, const std::string& predicate, bool required)
    {
        const auto found = all(subject, predicate);
        if (found.size() > 1)
            return fail("gives " + shortName(predicate) + " twice");
        if (found.empty() && required)
            return fail("lacks " + shortName(predicate));
        return found.empty() ? nullptr : found.front();
    }

    // Keeps what follows the last # or /, so a URI ending in state#state is reported as state, in
    // quotes.
    static std::string shortName(const std::string& uri)
    {
        const auto cut = uri.find_last_of("#/");
        return "\u201c" + (cut == std::string::npos ? uri : uri.substr(cut + 1)) + "\u201d";
    }

    // Treats each statement of the state as a property whose value is an atom at depth 1. A state
    // with no statements passes.
    void checkState(const Node& state)
    {
        if (state.kind != Node::Kind::blank) {
            fail("has a state that is no structure");
            return;
        }
        if (!claim(state))
            return;
        const auto [begin, end] = m_bySubject.equal_range(state.key());
        for (auto it = begin; it != end && !m_fault; ++it)
            checkAtom(m_statements[it->second].object, 1);
    }

    // lilv passes over a port without its symbol or its value (it writes "lv2:port [ ]" itself).
    void checkPort(const Node& port)
    {
        // When claim() has refused a port met before, its reason stays, since fail() does not
        // overwrite it.
        if (port.kind != Node::Kind::blank || !claim(port)) {
            fail("has a port that is no structure");
            return;
        }
        const Node* symbol = single(port, uriIn(LV2_CORE_PREFIX, "symbol"), false);
        const Node* value = single(port, LV2_PRESETS__value, false);
        const Node* fallback = single(port, uriIn(LV2_CORE_PREFIX, "default"), false);
        if (symbol && symbol->kind != Node::Kind::literal)
            fail("has a port symbol that is not text");
        for (const Node* read : { value, fallback }) {
            if (read)
                checkAtom(*read, 1);
        }
    }

    // Every structure is read once: a blank node met from two places would be read twice per
    // path to it, which a few shared levels make millions of times.
    bool claim(const Node& blank)
    {
        // insert() reports whether the label was new, so the test and the marking are one step.
        // State, ports, objects, list cells and events share this one set, which means a structure
        // used in two different roles is refused too.
        if (m_claimed.insert(blank.value).second)
            return true;
        fail("shares a structure between two places");
        return false;
    }

    // The recursive step, taken for property values, port values, tuple items and event bodies.
    // Depth counts from 1 at a property or port value, so an atom at depth 32 is still read and
    // one at 33 is refused, before it is claimed or opened.
    void checkAtom(const Node& node, int depth)
    {
        if (m_fault)
            return;
        if (depth > kMaximumDepth) {
            fail("nests deeper than " + std::to_string(kMaximumDepth) + " levels");
            return;
        }
        switch (node.kind) {
        case Node::Kind::literal:
            checkLiteral(node);
            return;
        case Node::Kind::uri:
            return; // a URID or a path; nothing is read below it
        case Node::Kind::blank:
            if (claim(node))
                checkStructure(node, depth);
            return;
        }
    }

    // Text other than MIDI events passes unread. For an event, 903C7F has six hex digits and
    // passes, 903C7 has five and is refused, and an empty value passes as zero pairs.
    void checkLiteral(const Node& node)
    {
        if (node.datatype != kMidiEvent)
            return;
        // Read two hex digits at a time, into a body half the text's length.
        const bool even = node.value.size() % 2 == 0;
        if (!even || !std::all_of(node.value.begin(), node.value.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            }))
            fail("holds a MIDI event that is not pairs of hex digits");
    }

    // Picks the reading by rdf:type. A structure without a type, or with one not named here, is
    // read as an object; two types are a fault from single().
    void checkStructure(const Node& node, int depth)
    {
        const Node* type = single(node, uriIn(kRdf, "type"), false);
        if (m_fault)
            return;
        if (type && type->kind != Node::Kind::uri) {
            fail("has a type that is no URI");
            return;
        }
        if (type && type->isUri(LV2_ATOM__Vector))
            checkVector(node);
        else if (type && (type->isUri(LV2_ATOM__Tuple) || type->isUri(LV2_ATOM__Sequence)))
            checkList(node, depth, type->isUri(LV2_ATOM__Sequence));
        else
            checkObject(node, depth);
    }

    void checkObject(const Node& node, int depth)
    {
        const std::string type = uriIn(kRdf, "type");
        const auto [begin, end] = m_bySubject.equal_range(node.key());
        for (auto it = begin; it != end && !m_fault; ++it) {
            const Statement& statement = m_statements[it->second];
            // The type was already read by checkStructure() and is no property, so it is left out
            // of the walk.
            if (statement.predicate != type)
                checkAtom(statement.object, depth + 1);
        }
    }

    // The list under rdf:value, cell by cell: each a structure of its own with one first item
    // and one rest, ending at rdf:nil.
    std::vector<const Node*> items(const Node& holder)
    {
        std::vector<const Node*> found;
        const Node* cell = single(holder, uriIn(kRdf, "value"), true);
        const std::string first = uriIn(kRdf, "first");
        const std::string rest = uriIn(kRdf, "rest");
        while (cell && !m_fault && !cell->isUri(uriIn(kRdf, "nil"))) {
            if (cell->kind != Node::Kind::blank) {
                fail("has a list that does not end in rdf:nil");
                break;
            }
            // Looked up before claim() so that a cell met again is reported as a loop. The claim
            // that follows then succeeds, and because a cell is visited once the walk must end.
            if (m_claimed.contains(cell->value)) {
                fail("has a list that loops");
                break;
            }
            claim(*cell);
            // Checked before the item is added: 4096 items pass, and the 4097th cell finds the
            // list full and is refused.
            if (found.size() == std::size_t(kMaximumListItems)) {
                fail("has a list of more than " + std::to_string(kMaximumListItems) + " items");
                break;
            }
            const Node* item = single(*cell, first, true);
            const Node* next = single(*cell, rest, true);
            if (item)
                found.push_back(item);
            cell = next;
        }
        return found;
    }

    // Checks a tuple's items as atoms, one level below the list. A sequence's items are events,
    // which are claimed here because checkAtom() sees only their bodies; a body counts as one
    // level deeper, just like a tuple item.
    void checkList(const Node& node, int depth, bool isSequence)
    {
        for (const Node* item : items(node)) {
            if (m_fault)
                return;
            if (!isSequence) {
                checkAtom(*item, depth + 1);
                continue;
            }
            // An event: its time and its atom.
            if (item->kind != Node::Kind::blank || !claim(*item)) {
                fail("has a sequence event that is no structure");
                return;
            }
            const Node* frames = single(*item, LV2_ATOM__frameTime, false);
            const Node* beats = single(*item, LV2_ATOM__beatTime, false);
            const Node* body = single(*item, uriIn(kRdf, "value"), true);
            if (m_fault)
                return;
            // One time is enough, in frames or in beats, but each one given must be a literal.
            if ((!frames && !beats) || (frames && frames->kind != Node::Kind::literal)
                || (beats && beats->kind != Node::Kind::literal)) {
                fail("has a sequence event without a time");
                return;
            }
            checkAtom(*body, depth + 1);
        }
    }

    // Each item is written at the child type's fixed size, from its own literal: the two must
    // agree, or the vector's body is not a whole number of children.
    void checkVector(const Node& node)
    {
        // Maps a child type to the literal datatypes its items may have. A bare 3 in Turtle is an
        // xsd:integer, so it fits atom:Long but not atom:Int, which needs "3"^^xsd:int. The empty
        // set for atom:URID marks items that are URIs instead of literals.
        static const std::map<std::string, std::set<std::string>> kItemTypes {
            { LV2_ATOM__Int, { uriIn(kXsd, "int") } },
            { LV2_ATOM__Long, { uriIn(kXsd, "long"), uriIn(kXsd, "integer") } },
            { LV2_ATOM__Float, { uriIn(kXsd, "float") } },
            { LV2_ATOM__Double, { uriIn(kXsd, "double"), uriIn(kXsd, "decimal") } },
            { LV2_ATOM__Bool, { uriIn(kXsd, "boolean") } },
            { LV2_ATOM__URID, {} },
        };
        const Node* child = single(node, LV2_ATOM__childType, true);
        if (m_fault)
            return;
        const auto type = child->kind == Node::Kind::uri ? kItemTypes.find(child->value) : kItemTypes.end();
        if (type == kItemTypes.end()) {
            fail("has a vector without a fixed-size child type");
            return;
        }
        for (const Node* item : items(node)) {
            // The rfind() at position 0 is a prefix test: a URID item must be a URI that does not
            // begin with file:. Items are never blank nodes here, so a vector cannot nest and
            // needs no depth.
            const bool fits = type->second.empty()
                ? item->kind == Node::Kind::uri && item->value.rfind("file:", 0) != 0
                : item->kind == Node::Kind::literal && type->second.contains(item->datatype);
            if (!fits) {
                fail("has a vector item that is not of its child type");
                return;
            }
        }
    }

    // Keeps the first reason. The null return lets a function that returns a pointer record the
    // fault and leave in one statement.
    std::nullptr_t fail(std::string why)
    {
        if (!m_fault)
            m_fault = std::move(why);
        return nullptr;
    }

    std::vector<Statement>& m_statements;
    std::multimap<std::string, std::size_t> m_bySubject;
    // Labels of the blank nodes already visited. It is never emptied, so a Shape serves for one
    // check().
    std::set<std::string> m_claimed;
    std::optional<std::string> m_fault;
};

} // namespace

// Runs the two stages in order; Shape sees the statements only after a parse without fault.
std::optional<std::string> stateTextFault(std::string_view text, std::string_view pluginURI)
{
    // lilv is later given this text as a C string, so whatever followed a NUL would not be read.
    if (text.find('\0') != std::string_view::npos)
        return "holds a NUL character";
    Reading reading(text);
    if (reading.fault())
        return reading.fault();
    return Shape(reading.statements()).check(pluginURI);
}

} // namespace au::lv2
