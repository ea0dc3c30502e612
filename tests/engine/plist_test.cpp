/*
 * Checks the plist reader by turning small documents into values and comparing their text form
 * with a table. doc() wraps each body in the XML header and a <plist> element, parsePlist() reads
 * the result, and show() renders it so that one string comparison covers both type and content. A
 * row whose expectation starts with "error: " takes the failure path instead, where the message
 * and a null value are checked. The last test goes through real files, because the file reader
 * puts the path in front of the parser's message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>

#include "engine/plist.hpp"

namespace fs = std::filesystem;
using eng::Value;

namespace {

// A compact rendering that tells the types apart: "text", 12, real(2.5), true, [..], {"k":..}.
std::string show(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return v.asBool() ? "true" : "false";
    case Value::Type::Int: return std::to_string(v.asInt64());
    case Value::Type::Double: {
        char buf[32];
        // to_chars writes the shortest digits that read back as the same double and no terminating
        // NUL, so the string is cut at r.ptr. A whole 60.0 comes out as "60", which is why
        // real(..) is needed to tell it from an integer.
        auto r = std::to_chars(buf, buf + sizeof buf, v.asDouble());
        return "real(" + std::string(buf, r.ptr) + ")";
    }
    // Quotes inside the text are not escaped, so the "escapes" row expects bare inner quotes.
    case Value::Type::String: return "\"" + v.asString() + "\"";
    case Value::Type::Array: {
        std::string s = "[";
        // A size above 1 means something already follows the opening bracket, so the first element
        // gets no comma.
        for (const auto& e : v.asArray()) s += (s.size() > 1 ? "," : "") + show(e);
        return s + "]";
    }
    case Value::Type::Map: {
        std::string s = "{";
        // Keys appear in the order the map yields them: the "nested" row has name before branch in
        // its document but expects branch first.
        for (const auto& [k, e] : v.asMap()) s += (s.size() > 1 ? ",\"" : "\"") + k + "\":" + show(e);
        return s + "}";
    }
    }
    return "?";
}

// The newlines around the body put white space beside the root element in each wrapped document,
// and doc("") gives a <plist> with nothing but white space in it.
std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

struct Case {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::string xml;
    std::string expected;  // show() of the value, or the error when it starts with "error: "
};

// Rows down to "comments_skipped" must parse, the ones after it must fail. An error names the
// place first: indexes count from 0, so <foo/> as third element under branch gives
// dict["branch"][2], while a faulty root is named by its own element, as in "integer: integer out
// of range". The "data" row keeps its text encoded and loses only the white space.
const Case kCases[] = {
    {"string", doc("<string>hello</string>"), "\"hello\""},
    {"empty_string", doc("<string/>"), "\"\""},
    {"spaces_are_text", doc("<string>  a b </string>"), "\"  a b \""},
    {"only_spaces", doc("<string> </string>"), "\" \""},
    {"escapes", doc("<string>a &amp; &lt;b&gt; &quot;c&quot;</string>"), "\"a & <b> \"c\"\""},
    {"cdata", doc("<string><![CDATA[<raw>]]></string>"), "\"<raw>\""},
    {"chinese", doc("<string>炎上した「ほむ」</string>"), "\"炎上した「ほむ」\""},
    {"integer", doc("<integer>42</integer>"), "42"},
    {"negative_integer", doc("<integer>-17</integer>"), "-17"},
    {"integer_with_spaces", doc("<integer> +5\n</integer>"), "5"},
    {"int64_min", doc("<integer>-9223372036854775808</integer>"), "-9223372036854775808"},
    {"real", doc("<real>2.5</real>"), "real(2.5)"},
    {"negative_real", doc("<real>-0.25</real>"), "real(-0.25)"},
    {"whole_real", doc("<real>60</real>"), "real(60)"},
    {"booleans", doc("<array><true/><false/></array>"), "[true,false]"},
    {"date", doc("<date>2014-03-01T12:00:00Z</date>"), "\"2014-03-01T12:00:00Z\""},
    {"data", doc("<data>\n\tSGVs\n\tbG8=\n</data>"), "\"SGVsbG8=\""},
    {"empty_dict", doc("<dict/>"), "{}"},
    {"empty_dict_with_space", doc("<dict>\n  </dict>"), "{}"},
    {"empty_array", doc("<array>\n</array>"), "[]"},
    {"nested",
     doc("<dict>\n <key>name</key>\n <array><string>炎</string><string>homu</string></array>\n"
         " <key>gauge</key><array><integer>10</integer><real>20.5</real></array>\n"
         " <key>other_text</key><dict><key>block_home</key><string>%s</string></dict>\n"
         " <key>branch</key><array><array><dict/></array><array/></array>\n"
         "</dict>"),
     "{\"branch\":[[{}],[]],\"gauge\":[10,real(20.5)],\"name\":[\"炎\",\"homu\"],"
     "\"other_text\":{\"block_home\":\"%s\"}}"},
    {"repeated_key_last_wins", doc("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"),
     "{\"a\":2}"},
    {"comments_skipped", doc("<array><!-- note --><integer>1</integer></array>"), "[1]"},

    {"not_xml", "this is not xml", "error: not XML"},
    {"unclosed", "<plist><dict><key>a</key>", "error: not XML"},
    {"no_plist_root", "<dict><key>a</key><string/></dict>", "error: no <plist> root element"},
    {"empty_plist", doc(""), "error: <plist> holds no root element"},
    {"key_without_value", doc("<dict><key>a</key></dict>"), "error: dict[\"a\"]: key without value"},
    {"key_followed_by_key", doc("<dict><key>a</key><key>b</key><string/></dict>"),
     "error: dict[\"a\"]: key without value"},
    {"value_without_key", doc("<dict><string>x</string></dict>"), "error: dict: <string> where a <key> belongs"},
    {"unknown_element", doc("<dict><key>branch</key><array><string/><string/><foo/></array></dict>"),
     "error: dict[\"branch\"][2]: unknown element <foo>"},
    {"key_as_root", doc("<key>a</key>"), "error: key: unknown element <key>"},
    {"bad_integer", doc("<array><integer>12a</integer></array>"), "error: array[0]: not an integer: \"12a\""},
    {"empty_integer", doc("<integer/>"), "error: integer: not an integer: \"\""},
    {"huge_integer", doc("<integer>99999999999999999999</integer>"), "error: integer: integer out of range"},
    {"bad_real", doc("<real>abc</real>"), "error: real: not a number: \"abc\""},
    {"element_in_string", doc("<string>a<b/>c</string>"), "error: string: element <b> inside <string>"},
};

// gtest finds this by the argument's namespace, so it has to stay beside Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PlistCase : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PlistCase, ReadsValueOrReportsError) {
    const Case& c = GetParam();
    eng::PlistResult r = eng::parsePlist(c.xml);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (c.expected.rfind("error: ", 0) == 0) {
        EXPECT_FALSE(r.ok());
        // Drops the 7 characters of "error: " and compares only the beginning of the message, so
        // the parser may add detail after "not XML".
        EXPECT_EQ(r.error.rfind(c.expected.substr(7), 0), 0u) << r.error;
        // A failed parse must not hand out the part it had read so far.
        EXPECT_TRUE(r.value.isNull());
    } else {
        EXPECT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(show(r.value), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, PlistCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PlistFile, ReadsAFileAndNamesItInErrors) {
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::path(testing::TempDir()) / ("tm-plist-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string good = (dir / "settings.plist").string();
    std::string bad = (dir / "broken.plist").string();
    // The unnamed stream closes at the end of the statement, so the text is in the file before it
    // is read.
    std::ofstream(good) << doc("<dict><key>gauge</key><array><integer>-3</integer></array></dict>");
    std::ofstream(bad) << doc("<dict><key>gauge</key></dict>");

    eng::PlistResult r = eng::readPlistFile(good);
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value["gauge"][0].asInt(), -3);
    EXPECT_EQ(eng::readPlistFile(bad).error, bad + ": dict[\"gauge\"]: key without value");
    std::string missing = (dir / "missing.plist").string();
    EXPECT_EQ(eng::readPlistFile(missing).error, "cannot read " + missing);
    // A folder exists, and on some systems even opens, but it has no content to read; it must give
    // the same error as a missing file.
    EXPECT_EQ(eng::readPlistFile(dir.string()).error, "cannot read " + dir.string());
    fs::remove_all(dir);
}
