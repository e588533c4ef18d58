/*
 * Feeds saved-state texts in Turtle to stateTextFault and checks its verdict: nullopt for a text
 * that may be handed to lilv, otherwise a phrase naming the first fault. Small builders wrap a
 * value in a complete preset, so that a case differs from a good text in the one thing it is
 * about. One table holds texts that must pass, some of them right at a limit, and the other pairs
 * bad texts with the phrase expected for them.
 */
#include "platform/au/lv2/Lv2StateCheck.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace au::lv2 {
namespace {

// The URI handed to the checker as the owner of the state. withState names the same one in
// lv2:appliesTo, so its texts cannot be refused for belonging to another plug-in.
constexpr const char* kPlugin = "http://example.org/eq";

// Has to stay above kWrittenByLilv, which is built from it during static initialisation. Within
// one file that runs in order of definition, so the other way round an unconstructed string would
// be read.
const std::string kPrefixes = R"(@prefix atom: <http://lv2plug.in/ns/ext/atom#> .
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .
)";

// A preset of the plug-in whose state holds `property` under one key.
std::string withState(const std::string& property)
{
    return kPrefixes + "<urn:olbrix:lv2-state> a pset:Preset ; lv2:appliesTo <" + kPlugin
        + "> ;\n  state:state [ <" + kPlugin + "#key> " + property + " ] .\n";
}

std::string nestedAtoms(int levels)
{
    // Built from the inside out, each pass wrapping what is there in one more blank node. Two
    // levels give [ <urn:p> [ <urn:p> 1 ] ], and zero levels give the bare 1.
    std::string value = "1";
    for (int i = 0; i < levels; ++i)
        value = "[ <urn:p> " + value + " ]";
    return value;
}

std::string longList(int items)
{
    // Three items give [ a atom:Tuple ; rdf:value ( 1 1 1 ) ]. Turtle turns the round brackets
    // into a chain of rdf:first and rdf:rest nodes, one for each item, which is why the length
    // matters to code that walks it by recursion.
    std::string list = "[ a atom:Tuple ; rdf:value (";
    for (int i = 0; i < items; ++i)
        list += " 1";
    return list + " ) ]";
}

// What lilv itself writes for a plug-in's state, in its own layout.
const std::string kWrittenByLilv = kPrefixes + R"(
<urn:olbrix:lv2-state>
	a pset:Preset ;
	lv2:appliesTo <http://example.org/eq> ;
	lv2:port [
		lv2:symbol "gain" ;
		pset:value -3.0
	] , [
		lv2:symbol "enable" ;
		pset:value 1.0
	] ;
	state:state [
		<http://example.org/eq#iir> "1"^^xsd:int ;
		<http://example.org/eq#curve> [
			a atom:Vector ;
			atom:childType atom:Float ;
			rdf:value (
				"0.5"^^xsd:float
				"0.25"^^xsd:float
			)
		] ;
		<http://example.org/eq#blob> "AAEC"^^xsd:base64Binary ;
		<http://example.org/eq#name> "Vocal" ;
		<http://example.org/eq#events> [
			a atom:Sequence ;
			rdf:value (
				[
					atom:frameTime 0 ;
					rdf:value "903C40"^^<http://lv2plug.in/ns/ext/midi#MidiEvent>
				]
			)
		] ;
		<http://example.org/eq#pair> [
			a atom:Tuple ;
			rdf:value ( 1 "two" <http://example.org/eq#three> )
		] ;
		<http://example.org/eq#object> [
			a <http://example.org/eq#Band> ;
			<http://example.org/eq#gain> 2.5 ;
			<http://example.org/eq#ids> [
				a atom:Vector ;
				atom:childType atom:URID ;
				rdf:value ( <http://example.org/eq#a> <http://example.org/eq#b> )
			]
		]
	] .
)";

// Guards against a checker that is too strict, which would cost users their saved settings. The
// limit cases matter most: a list of exactly kMaximumListItems still passes here, while one item
// more is refused in the next test. The nesting case stays one below kMaximumDepth.
TEST(Lv2StateCheck, TextsLilvWalksSafelyPass)
{
    const struct {
        const char* what;
        std::string text;
    } passing[] = {
        { "lilv's own layout, every kind of atom", kWrittenByLilv },
        { "no state at all, ports only",
            kPrefixes + "<urn:s> a pset:Preset ; lv2:port [ lv2:symbol \"g\" ; pset:value 1 ] ." },
        { "ports lilv passes over",
            kPrefixes + "<urn:s> a pset:Preset ; lv2:port [ ] , [ lv2:symbol \"g\" ] , [ pset:value 1 ] ." },
        { "lilv's own prefixes, undeclared, as it writes them",
            "<urn:s> a pset:Preset ; lv2:port [ lv2:symbol \"g\" ; pset:value 1.0 ] ;\n"
            "  state:state [ <urn:k> \"1\"^^xsd:int ; <urn:v> [ a atom:Vector ; atom:childType atom:Int ;"
            " rdf:value ( \"2\"^^xsd:int ) ] ; <urn:l> [ rdfs:label \"x\" ] ] ." },
        { "a blank preset without the plug-in named",
            kPrefixes + "[] a pset:Preset ; state:state [ <urn:k> 1 ] ." },
        { "an empty vector", withState("[ a atom:Vector ; atom:childType atom:Int ; rdf:value () ]") },
        { "a list at its longest", withState(longList(kMaximumListItems)) },
        { "nesting at its deepest", withState(nestedAtoms(kMaximumDepth - 1)) },
        { "a long and an integer in a vector of longs",
            withState("[ a atom:Vector ; atom:childType atom:Long ; rdf:value ( \"1\"^^xsd:long 2 ) ]") },
    };
    for (const auto& c : passing) {
        SCOPED_TRACE(c.what);
        // Compared with nullopt rather than tested as a bool, so that a failure can print the
        // fault that was found.
        EXPECT_EQ(stateTextFault(c.text, kPlugin), std::nullopt);
    }
}

// The first group took lilv down (a null node read, endless recursion, an empty atom); the
// rest would leave what lilv makes of the text to chance.
TEST(Lv2StateCheck, TextsLilvCannotTakeAreRefusedWithTheirReason)
{
    // Most cases go through withState or start from kPrefixes, so they are refused for the named
    // fault and not for a stray prefix. The odd MIDI event has three hex digits, which make no
    // whole number of bytes. The limits in the texts come from the header's constants, but the
    // expected phrases spell out 32 and 4096, so a changed limit has to be changed in both places.
    const struct {
        const char* what;
        // A string object and not a char pointer, because one case has a NUL in the middle. That
        // text is built with its full length, 46, as a plain literal would end at the NUL after 19
        // characters and look harmless.
        std::string text;
        // The phrases start with a verb because the caller puts the subject in front: a refused
        // setFullState reports "the plug-in's own state" followed by one of them.
        std::string fault;
    } refused[] = {
        { "a literal typed with an undeclared prefix", "<urn:a> <urn:b> \"0\"^^x:int .\n",
            "uses the undeclared prefix \u201cx:\u201d" },
        { "an undeclared prefix in a preset", withState("\"1\"^^foo:int"),
            "uses the undeclared prefix \u201cfoo:\u201d" },
        { "a vector without its child type", withState("[ a atom:Vector ; rdf:value ( 1 2 ) ]"),
            "lacks \u201cchildType\u201d" },
        { "a vector of a child type without a fixed size",
            withState("[ a atom:Vector ; atom:childType atom:String ; rdf:value ( \"a\" ) ]"),
            "has a vector without a fixed-size child type" },
        { "a vector without its items", withState("[ a atom:Vector ; atom:childType atom:Int ]"),
            "lacks \u201cvalue\u201d" },
        { "a vector item of another type",
            withState("[ a atom:Vector ; atom:childType atom:Int ; rdf:value ( \"1\"^^xsd:int \"abc\" ) ]"),
            "has a vector item that is not of its child type" },
        { "a list that loops",
            kPrefixes
                + "<urn:s> a pset:Preset ; state:state [ <urn:k> [ a atom:Tuple ; rdf:value _:l ] ] .\n"
                  "_:l rdf:first 1 ; rdf:rest _:l .",
            "has a list that loops" },
        { "a list without its end",
            kPrefixes
                + "<urn:s> a pset:Preset ; state:state [ <urn:k> [ a atom:Tuple ; rdf:value _:l ] ] .\n"
                  "_:l rdf:first 1 .",
            "lacks \u201crest\u201d" },
        { "a sequence event without its atom",
            withState("[ a atom:Sequence ; rdf:value ( [ atom:frameTime 1 ] ) ]"),
            "lacks \u201cvalue\u201d" },
        { "a sequence event without a time", withState("[ a atom:Sequence ; rdf:value ( [ rdf:value 1 ] ) ]"),
            "has a sequence event without a time" },
        { "a structure read from two places (a few levels of it read millions of times)",
            kPrefixes
                + "<urn:s> a pset:Preset ; state:state [ <urn:k> _:a ; <urn:j> _:a ] .\n_:a <urn:p> 1 .",
            "shares a structure between two places" },
        { "nesting too deep for lilv's recursion", withState(nestedAtoms(kMaximumDepth + 5)),
            "nests deeper than 32 levels" },
        { "a list too long for lilv's recursion", withState(longList(kMaximumListItems + 1)),
            "has a list of more than 4096 items" },
        { "an odd MIDI event", withState("\"903\"^^<http://lv2plug.in/ns/ext/midi#MidiEvent>"),
            "holds a MIDI event that is not pairs of hex digits" },
        { "no preset", kPrefixes + "<urn:a> <urn:b> 1 .", "holds no saved state" },
        { "two presets", kPrefixes + "<urn:a> a pset:Preset . <urn:b> a pset:Preset .",
            "holds more than one saved state" },
        { "another plug-in's", kPrefixes + "<urn:s> a pset:Preset ; lv2:appliesTo <urn:other> .",
            "belongs to another plug-in" },
        { "two states", kPrefixes + "<urn:s> a pset:Preset ; state:state [ <urn:k> 1 ] , [ <urn:k> 2 ] .",
            "gives \u201cstate\u201d twice" },
        { "a port symbol that is no text",
            kPrefixes + "<urn:s> a pset:Preset ; lv2:port [ lv2:symbol <urn:g> ] .",
            "has a port symbol that is not text" },
        { "a port value lilv cannot take",
            kPrefixes
                + "<urn:s> a pset:Preset ; lv2:port [ lv2:symbol \"g\" ; pset:value [ a atom:Vector ] ] .",
            "lacks \u201cchildType\u201d" },
        { "two port values",
            kPrefixes + "<urn:s> a pset:Preset ; lv2:port [ lv2:symbol \"g\" ; pset:value 1, 2 ] .",
            "gives \u201cvalue\u201d twice" },
        { "a relative URI", kPrefixes + "<urn:s> a pset:Preset ; state:state [ <key> 1 ] .",
            "holds the relative URI \u201ckey\u201d" },
        { "a NUL inside", std::string("<urn:a> <urn:b> 1 .\0<urn:c> <urn:d> \"0\"^^x:y .", 46),
            "holds a NUL character" },
        { "prose", "not a saved state", "is not valid Turtle (line 1: " },
        { "a statement cut short", kPrefixes + "<urn:s> a pset:Preset ; state:state [ <urn:k> ",
            "is not valid Turtle (line " },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const auto fault = stateTextFault(c.text, kPlugin);
        // Fatal because the fault is dereferenced below. It ends the whole test, so the cases
        // after a wrongly accepted text do not run.
        ASSERT_TRUE(fault);
        // A phrase ending in a space marks an open end: only the start is compared, since the
        // detail after the line number is not fixed by this table. The other phrases must match to
        // the last character.
        if (c.fault.ends_with(' '))
            EXPECT_TRUE(fault->starts_with(c.fault)) << *fault;
        else
            EXPECT_EQ(*fault, c.fault);
    }
}

} // namespace
} // namespace au::lv2
