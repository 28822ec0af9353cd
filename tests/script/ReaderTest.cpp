/*
 * Exercises TZanReader against an in-memory MapSource and a MessageLog that collects what the
 * reader reports. Each test puts script text under file names and loads one of them. It then
 * checks the merged line list, the label table, the commands split from lines, the replacement
 * table, or the state block that SaveState writes and LoadState reads back. A script has to be
 * loaded before commands are read or labels are jumped to. Replacements, prefixes and the
 * OnLabelLine and OnResumeMoved callbacks are set on a loaded reader and shape the reads that
 * follow.
 */
#include "ExpectedMessages.h"
#include "ScriptFakes.h"
#include "data/TextHelpers.h"
#include "script/ZanReader.h"

#include <gtest/gtest.h>

namespace tsukimi::testing {
namespace {

class ReaderTest : public ::testing::Test
{
protected:
    // The reader keeps a pointer to source and the log's sink, so source and log are declared
    // before reader and are therefore constructed first.
    ReaderTest() : reader(&source, log.Sink()) {}

    // Reads commands until the reader reports its end, stopping after limit reads so that a reader
    // which never ends cannot hang the test.
    std::vector<std::string> Commands(int limit = 100)
    {
        std::vector<std::string> commands;
        while (!reader.AtEnd() && limit-- > 0)
            commands.emplace_back(reader.ReadCommand());
        return commands;
    }

    MapSource source;
    MessageLog log;
    TZanReader reader;
};

TEST_F(ReaderTest, IncludesInsertTheirLinesAndLabelsKeepTheirFiles)
{
    // Lines break at CRLF, at LF and at a lone CR. sub.s is looked up beside main.s in scr, while
    // the '!' form is looked up as once.s at the top, and its second appearance adds nothing; a
    // bare @@@ stays as an ordinary line.
    source.Put("scr\\main.s", "\\a\r\n@@@sub.s\r\n@@main\n\\b\r@@@!once.s\n@@@!once.s\n@@@");
    source.Put("scr\\sub.s", "@@Sub  \r\n\\s1\r\n");
    source.Put("once.s", "\\o");
    ASSERT_TRUE(reader.LoadScript("scr\\main.s", false));
    // Included lines take the place of the include line, and trailing spaces survive in the line
    // text.
    EXPECT_EQ(reader.Lines(),
              (std::vector<std::string>{"\\a", "@@Sub  ", "\\s1", "@@main", "\\b", "\\o", "@@@"}));
    ASSERT_EQ(reader.Labels().size(), 3u);
    const TLabelData& sub = reader.Labels()[0];
    EXPECT_EQ(sub.Name, "@@sub");
    EXPECT_EQ(sub.Line, 1);
    EXPECT_EQ(sub.File, "scr\\sub.s");
    EXPECT_EQ(sub.FileLine, 0);
    EXPECT_EQ(reader.Labels()[1].FileLine, 2);
    // Label lookups ignore case, and an unknown label gives -1.
    EXPECT_EQ(reader.LabelFile("@@MAIN"), "scr\\main.s");
    EXPECT_EQ(reader.LabelFileLine("@@@"), 6);
    EXPECT_EQ(reader.LabelFileLine("@@none"), -1);
    EXPECT_EQ(reader.CurrentFileName(), "scr\\main.s");
    EXPECT_TRUE(log.messages.empty());
    // Same name again: nothing is read.
    source.Put("scr\\main.s", "");
    // The name is compared without regard to case, so the emptied file is never read and the seven
    // lines stay.
    EXPECT_TRUE(reader.LoadScript("SCR\\MAIN.S", false));
    EXPECT_EQ(reader.Lines().size(), 7u);
}

TEST_F(ReaderTest, IncludeFailuresAreReportedAndSkipped)
{
    source.Put("a.s", "@@@missing.s\n@@@./A.S\n\\a\n@@@b.s");
    source.Put("./a.s", "");
    source.Put("b.s", "@@@a.s");
    // A missing top-level file fails without a message, unlike a missing include.
    EXPECT_FALSE(reader.LoadScript("nothing.s", false));
    EXPECT_TRUE(log.messages.empty());

    // Includes that cannot be followed are logged and skipped, while the load as a whole still
    // succeeds.
    EXPECT_TRUE(reader.LoadScript("a.s", false));
    EXPECT_TRUE(log.Has(kReader + kIncludeNotFound + "missing.s\x81\x76(in:a.s)"));
    // b.s includes a.s again, an include chain that comes back to a file already being read.
    EXPECT_TRUE(log.Has(kReader + kLoop));
    EXPECT_EQ(reader.CurrentFileName(), ""); // a loop leaves the name unchanged
}

TEST_F(ReaderTest, SelfIncludeComparesResolvedNames)
{
    source.Put("dir\\a.s", "@@@..\\dir\\a.s\n@@@A.S\n\\x");
    // The stand-in resolves both spellings to the including file's name.
    class Aliases : public MapSource
    {
    public:
        std::string ResolveName(std::string_view name) override
        {
            return name == "dir\\..\\dir\\a.s" || name == "dir\\A.S" ? "dir\\a.s"
                                                                     : MapSource::ResolveName(name);
        }
    } aliases;
    aliases.Put("dir\\a.s", "@@@..\\dir\\a.s\n@@@A.S\n\\x");
    TZanReader self(&aliases, log.Sink());
    // Both include lines resolve to the including file, so each is logged as a self-include and
    // dropped, leaving only the \x line.
    ASSERT_TRUE(self.LoadScript("dir\\a.s", true));
    EXPECT_EQ(self.Lines(), std::vector<std::string>{"\\x"});
    EXPECT_EQ(
        std::count(log.messages.begin(), log.messages.end(), kReader + kSelfInclude + "dir\\a.s"),
        2);
}

TEST_F(ReaderTest, CommentsAndTabsAreStripped)
{
    source.Put("inc.s", "\\i /* open\nhidden");
    // A quote inside a block comment still toggles the quote flag, so the
    // "*/" after it on that line does not close the comment.
    source.Put("c.s", "\\a \"x // y\" // gone\n\t\\b/* c */d*/e\n/* \" */ still\nx */\\f\n"
                      "@@@inc.s\nstill */\\g\n\\h/*x\n\\z");
    ASSERT_TRUE(reader.LoadScript("c.s", true));
    EXPECT_EQ(reader.Lines(), (std::vector<std::string>{"\\a \"x // y\" ", "\\bde", "", "\\f",
                                                        "\\i ", "", "\\g", "\\h", ""}));
}

TEST_F(ReaderTest, CommandsSplitAtBackslashesOutsideQuotesAndBraces)
{
    // A backslash inside quotes or braces does not start a command, and text before a backslash
    // stays with the command it leads into, as "text \d" shows. The byte pair after \g stays
    // inside that command.
    source.Put("m.s", "\\a,1\\b,\"x\\y\"\\c\ntext \\d\n\\e,{p\\q}\\f\n\\g,\x95\x5c\\h");
    ASSERT_TRUE(reader.LoadScript("m.s", true));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"\\a,1", "\\b,\"x\\y\"", "\\c", "text \\d",
                                                    "\\e,{p\\q}", "\\f", "\\g,\x95\x5c", "\\h"}));
    // Past the end, ReadCommand returns an empty string, and PrevLineIndex points at the last line
    // read, index 3.
    EXPECT_EQ(reader.ReadCommand(), "");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.PrevLineIndex(), 3);

    // With both options off, braces no longer guard their backslashes, so \q starts a new command.
    TZanReader plain(&source, log.Sink(), {false, false});
    ASSERT_TRUE(plain.LoadScript("m.s", true));
    plain.GotoLine(2, 0);
    EXPECT_EQ(plain.ReadCommand(), "\\e,{p");
}

TEST_F(ReaderTest, LabelsPrefixesAndRawSections)
{
    // @@top appears twice; lookups find the first one, at index 0.
    source.Put("l.s", "@@top\nplain\n pad\n\n@@top\n@@!raw\nverbatim\n\n@@next\nmore");
    ASSERT_TRUE(reader.LoadScript("l.s", true));
    std::vector<std::pair<std::string, int>> logged;
    // OnLabelLine receives the file name joined to the label key, and the number of lines since
    // that label.
    reader.OnLabelLine = [&](std::string_view key, int since) { logged.emplace_back(key, since); };
    reader.SetTextLinePrefix("\\mes,");
    reader.SetEmptyLinePrefix("\\br");
    // The search "PLAIN" matches "plain", so replacement ignores case.
    reader.AddReplacement("PLAIN", "Text", 0);
    EXPECT_EQ(reader.FindLabel("@@TOP"), 0);
    ASSERT_TRUE(reader.JumpToLabel("@@top", 0, 0));
    // After a jump, the label line itself comes back as the first command.
    EXPECT_EQ(reader.ReadCommand(), "@@top");
    // A text line gets the text-line prefix in front of its replaced text.
    EXPECT_EQ(reader.ReadCommand(), "\\mes,Text");
    EXPECT_EQ(reader.ReadCommand(), "pad");
    EXPECT_EQ(reader.ReadCommand(), "\\br"); // starts with a backslash: no text prefix
    // GotoLine(5, 0) puts the reader on @@!raw, which becomes the current label. NextLine then
    // steps through the lines under it, and "verbatim" reads unchanged.
    reader.GotoLine(5, 0);
    EXPECT_EQ(reader.ReadCommand(), "@@!raw");
    EXPECT_EQ(reader.CurrentLabelName(), "@@!raw");
    reader.NextLine();
    EXPECT_EQ(reader.LineText(), "verbatim");
    reader.NextLine();
    EXPECT_EQ(reader.LineText(), "");
    EXPECT_EQ(reader.LineOffsetFromLabel(), 2);
    EXPECT_EQ(
        logged,
        (std::vector<std::pair<std::string, int>>{
            {"l.s@@top", 0}, {"l.s@@top", 1}, {"l.s@@top", 2}, {"l.s@@top", 3}, {"l.s@@top", 3}}));
    EXPECT_FALSE(reader.JumpToLabel("@@nowhere", 0, 0));
    EXPECT_EQ(reader.LineIndex(), 7);
}

// Lines read as loaded are walked by the commands found in them once; a
// line a replacement changed (here only the letters' case, so columns
// agree) is scanned as text. From any column, directly or through a save
// and a load, both give the same commands, places and label-line calls.
TEST_F(ReaderTest, LinesReadAsLoadedAgreeWithScannedLines)
{
    const std::vector<std::string> lines = {"@@m", "\\a,1\\b,\"x\\y\"\\c", "", "  \\d\\e", "@@n",
                                            "\\f"};
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    source.Put("p.s", text);
    // Runs one walk from the given line and column under @@m, twice over. It records each command
    // with its line, column and label, plus every label-line call.
    const auto walk = [&](bool scanned, int line, int column, bool viaSave) {
        std::vector<std::string> seen;
        TZanReader first(&source, log.Sink());
        first.LoadScript("p.s", true);
        // Upper-casing each letter the script uses makes every line differ from its loaded text
        // without moving any column, so the reader has to scan it. The commands are lower-cased
        // again below before they are compared.
        if (scanned)
            for (const char letter : std::string_view("abcdefmn"))
                first.AddReplacement(std::string(1, letter),
                                     std::string(1, static_cast<char>(letter - 'a' + 'A')), 0);
        TZanReader second(&source, log.Sink());
        TZanReader* reader = &first;
        const auto logLine = [&](std::string_view key, int since) {
            seen.push_back("log " + std::string(key) + " " + std::to_string(since));
        };
        // Both readers share one callback, so calls made after the switch land in the same record.
        first.OnLabelLine = second.OnLabelLine = logLine;
        // The second pass meets lines already split.
        for (int pass = 0; pass < 2; ++pass) {
            reader->JumpToLabel("@@m", line, column);
            for (int i = 0; i < 12 && !reader->AtEnd(); ++i) {
                const std::string command = LowerText(reader->ReadCommand(), LowerMode::Ascii);
                seen.push_back(command + " at " + std::to_string(reader->LineIndex()) + ":" +
                               std::to_string(reader->CurrentColumn()) + " " +
                               reader->CurrentLabelName());
                // After the first command of the first pass, the state is saved and loaded into a
                // second reader, which carries on from that point.
                if (pass == 0 && i == 0 && viaSave) {
                    TMemoryStream stream;
                    first.SaveState(&stream);
                    stream.Rewind();
                    EXPECT_TRUE(second.LoadState(&stream));
                    reader = &second;
                }
            }
        }
        return seen;
    };
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        // Columns run one past the end of each line, so a start beyond the text is covered too.
        for (int column = 0; column <= static_cast<int>(lines[line].size()) + 1; ++column) {
            for (const bool viaSave : {false, true}) {
                SCOPED_TRACE(std::to_string(line) + ":" + std::to_string(column) +
                             (viaSave ? " saved" : ""));
                EXPECT_EQ(walk(false, line, column, viaSave), walk(true, line, column, viaSave));
            }
        }
    }
    const std::vector<std::string> once = {"log p.s@@m 1",    "\\b,\"x\\y\" at 1:12 @@m",
                                           "\\c at 1:14 @@m", "log p.s@@m 2",
                                           " at 2:0 @@m",     "log p.s@@m 3",
                                           "\\d at 3:4 @@m",  "\\e at 3:6 @@m",
                                           "log p.s@@m 4",    "@@n at 4:3 @@n",
                                           "log p.s@@n 1",    "\\f at 5:2 @@n"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(walk(false, 1, 4, false), twice);
    EXPECT_TRUE(log.messages.empty());
}

// Records every subject it is asked to match and matches by plain substring search. Substitution
// and splitting give nothing, so only the match result can affect a line.
class FakePatterns : public TReplacePatterns
{
public:
    std::vector<std::string> subjects;
    bool Match(std::string_view pattern, std::string_view subject) override
    {
        subjects.emplace_back(subject);
        return subject.find(pattern) != std::string_view::npos;
    }
    std::optional<std::string> Substitute(std::string_view, std::string_view) override
    {
        return std::nullopt;
    }
    std::vector<std::string> Split(std::string_view, std::string_view, int) override { return {}; }
};

TEST_F(ReaderTest, ReplacementTable)
{
    EXPECT_TRUE(reader.RemoveReplacement("x")); // empty table
    reader.AddReplacement("ab", "1", 0);
    reader.AddReplacement("abc", "2", 0);
    reader.AddReplacement("AB", "3", 0); // overwrites in place
    reader.AddReplacement("\x95\x5c", "4", 0);
    // "AB" replaced the "ab" entry, and "abc" sits ahead of it, so the longer search is tried
    // first.
    ASSERT_EQ(reader.Replacements().size(), 3u);
    EXPECT_EQ(reader.Replacements()[0].Search, "abc");
    EXPECT_EQ(reader.Replacements()[1].Replacement, "3");
    // Removing a search that is not in a filled table reports failure.
    EXPECT_FALSE(reader.RemoveReplacement("zz"));

    source.Put("r.s", "\\m,ABCab\x95\x5c\\\n\\n,hit");
    ASSERT_TRUE(reader.LoadScript("r.s", true));
    reader.GotoLine(0, 0);
    // Traced: "ABC" matches "abc" first and gives 2, then "ab" gives 3 and the byte pair gives 4,
    // leaving the trailing backslash alone.
    EXPECT_EQ(reader.LineText(), "\\m,234\\");

    FakePatterns patterns;
    reader.SetReplacePatterns(&patterns);
    // A kind 1 replacement goes through the patterns object: a line it matches gets the
    // replacement put in front of it.
    reader.AddReplacement("hit", "\\pre", 1);
    reader.GotoLine(1, 0);
    EXPECT_EQ(reader.LineText(), "\\pre\\n,hit");
    // The subject passed to Match carries the line's CRLF ending.
    EXPECT_EQ(patterns.subjects.back(), "\\n,hit\r\n");
    // With replacement switched off, lines read as loaded.
    reader.SetReplaceEnabled(false);
    reader.GotoLine(0, 0);
    EXPECT_EQ(reader.LineText(), "\\m,ABCab\x95\x5c\\");

    reader.SetTextLinePrefix(std::string(200, 'p'));
    // The text-line prefix is cut to 127 characters.
    EXPECT_EQ(reader.TextLinePrefix().size(), 127u);
    // Clearing also turns replacement back on and empties the text-line prefix.
    reader.ClearReplacements();
    EXPECT_TRUE(reader.Replacements().empty());
    EXPECT_TRUE(reader.ReplaceEnabled());
    EXPECT_EQ(reader.TextLinePrefix(), "");
}

TEST_F(ReaderTest, StateRoundTripResumesAtTheSavedPlace)
{
    source.Put("s.s", "\\x\n@@here\n\\a\n\\b,1\\c\n\\d");
    ASSERT_TRUE(reader.LoadScript("s.s", true));
    reader.AddReplacement("zz", "yy", 0);
    reader.AddReplacement("pat", "", 3);
    reader.SetEmptyLinePrefix("\\e");
    reader.JumpToLabel("@@here", 0, 0);
    // After the jump, the three reads give @@here, \a and \b,1.
    for (int i = 0; i < 3; ++i)
        reader.ReadCommand(); // up to "\b,1"
    TMemoryStream stream;
    reader.SaveState(&stream);
    // The size adds the fixed 521-byte block, a length-prefixed string, a four-byte count and the
    // two replacements. Each replacement is two strings with a two-byte length plus a four-byte
    // kind, and "pat" comes before "zz", as the Kind check below confirms.
    ASSERT_EQ(stream.Size(), 521u + (2 + 6) + 4 + (2 + 3 + 2 + 0 + 4) + (2 + 2 + 2 + 2 + 4));
    // The block opens with the file name as a length byte and its characters, here 3 for "s.s".
    EXPECT_EQ(stream.Data()[0], 3);
    EXPECT_EQ(stream.Data()[1 + 3], 0); // unused bytes are zero

    TZanReader copy(&source, log.Sink());
    stream.Rewind();
    ASSERT_TRUE(copy.LoadState(&stream));
    // The copy resumes right after "\b,1", so \c comes next.
    EXPECT_EQ(copy.ReadCommand(), "\\c");
    EXPECT_EQ(copy.ReadCommand(), "\\d");
    EXPECT_EQ(copy.CurrentLabelName(), "@@here");
    EXPECT_EQ(copy.EmptyLinePrefix(), "\\e");
    EXPECT_EQ(copy.Replacements().size(), 2u);
    EXPECT_EQ(copy.Replacements()[0].Kind, 3);

    // A null stream is refused, and so is a stream of 530 bytes, which ends partway through the
    // data after the fixed block.
    EXPECT_FALSE(copy.LoadState(nullptr));
    TMemoryStream shortStream(
        std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + 530));
    EXPECT_FALSE(copy.LoadState(&shortStream));
    // The refused load leaves the copy at the end its two reads reached.
    EXPECT_EQ(copy.ReadCommand(), ""); // position unchanged: at the end
}

TEST_F(ReaderTest, SavedShortStringsAreClampedToTheirCapacity)
{
    source.Put("s.s", "@@l\n\\a");
    TMemoryStream stream;
    // The block is built by hand. It holds a length byte and file name at 0 and the label at 128,
    // then eight bytes of offset and column from 256 and a byte at 264. The text-line prefix sits
    // at 265 and the empty-line prefix at 393, each holding up to 127 characters.
    std::vector<uint8_t> block(521, 'Q');
    block[0] = 3;
    block[1] = 's', block[2] = '.', block[3] = 's';
    block[128] = 3;
    block[129] = '@', block[130] = '@', block[131] = 'l';
    for (int i = 0; i < 8; ++i)
        block[256 + i] = 0; // offset and column
    block[264] = 1;
    block[265] = 255; // text prefix: 255 claimed, 127 held
    block[393] = 0;
    stream.WriteBytes(block.data(), block.size());
    // A length-prefixed string and a four-byte zero follow the block, in the order SaveState
    // writes them.
    WriteString(stream, "ignored");
    stream.WriteI32(0);
    stream.Rewind();
    ASSERT_TRUE(reader.LoadState(&stream));
    // The 255 claimed characters are read as the 127 the field holds, all of them the filler Q
    // bytes.
    EXPECT_EQ(reader.TextLinePrefix(), std::string(127, 'Q'));
    // Offset 0 under @@l puts the reader on the label line.
    EXPECT_EQ(reader.LineText(), "@@l");
}

// A game updated after a save may move the saved line under its label:
// the save resumes at the nearest line under the same label that reads as
// the saved one did (after the replacements), else where the offset says.
TEST_F(ReaderTest, ALoadedStateFollowsItsLineWhenTheScriptChanged)
{
    const std::string head = "@@top\n\\a\n@@scene\n";
    const std::string saved = "\\b,\"moon\"\\c\n";
    const std::string tail = "\\p,3\n@@next\n" + saved;
    source.Put("s.s", head + "\\p,1\n\\p,2\n" + saved + tail);
    ASSERT_TRUE(reader.LoadScript("s.s", true));
    reader.AddReplacement("moon", "tsuki", 0);
    // Offset 3 under @@scene is the saved line, which reads as "\b,"tsuki"" after the replacement;
    // the state is saved just after that command.
    reader.JumpToLabel("@@scene", 3, 0);
    ASSERT_EQ(reader.ReadCommand(), "\\b,\"tsuki\"");
    TMemoryStream stream;
    reader.SaveState(&stream);

    struct Case
    {
        const char* what;
        std::string script;
        int offset;       // under @@scene after the load
        const char* next; // the next command read
        bool moved;
    };
    // In "the nearer of two", the saved line sits at offsets 2 and 6, and 2 is closer to the saved
    // 3. The copy in tail lies under @@next, so it is never picked. In the last case nothing
    // matches, the offset stays 3 and reading continues at \p,3.
    const Case cases[] = {
        {"unchanged", head + "\\p,1\n\\p,2\n" + saved + tail, 3, "\\c", false},
        {"three lines added above", head + "\\n\n\\n\n\\n\n\\p,1\n\\p,2\n" + saved + tail, 6, "\\c",
         true},
        {"the nearer of two", head + "\\p,2\n" + saved + "\\q\n\\q\n\\q\n" + saved + tail, 2, "\\c",
         true},
        {"no such line under the label", head + "\\p,1\n\\p,2\n\\x,1\\y\n" + tail, 3, "\\p,3",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.Put("s.s", c.script);
        TZanReader loaded(&source, log.Sink());
        std::vector<std::string> moves;
        // Fires only when the line moved, with the label, the new offset and the saved offset.
        loaded.OnResumeMoved = [&](std::string_view label, int offset, int savedOffset) {
            moves.push_back(std::string(label) + " " + std::to_string(offset) + " " +
                            std::to_string(savedOffset));
        };
        stream.Rewind();
        ASSERT_TRUE(loaded.LoadState(&stream));
        EXPECT_EQ(loaded.CurrentLabelName(), "@@scene");
        EXPECT_EQ(loaded.LineOffsetFromLabel(), c.offset);
        EXPECT_EQ(loaded.ReadCommand(), c.next);
        EXPECT_EQ(moves,
                  c.moved ? std::vector<std::string>{"@@scene " + std::to_string(c.offset) + " 3"}
                          : std::vector<std::string>{});
    }
}

} // namespace
} // namespace tsukimi::testing
