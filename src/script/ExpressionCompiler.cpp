/*
 * Turns script expression text into postfix form. Tokenizing splits text outside quotes and
 * brackets into operand tokens and two-byte operator tokens, "*" plus a code. It drops spaces,
 * folds leading signs into operands, and records post-increments and unclosed groups as actions.
 * The Builder joins tokens level by level, from level 1 up and left to right within a level, into
 * a tree whose leaves point into one shared text buffer; a parenthesised group is tokenized and
 * compiled again when it is joined or stands alone. Compile writes the tree as pieces separated by
 * 0x01 and records where each piece ends. Text with no operator or bracket is kept as one trimmed
 * operand instead.
 */
#include "script/ExpressionCompiler.h"

#include "data/TextHelpers.h"
#include "script/ScriptText.h"

#include <algorithm>
#include <cstring>

namespace tsukimi {

namespace {

// The two-byte operators that become tokens, with their codes.
struct PairOperator
{
    char first, second, code;
};
// Pairs are tried before single bytes, so "<=" becomes one token with code '4' rather than '<'
// followed by '='.
constexpr PairOperator PairOperators[] = {{'&', '&', '6'}, {'<', '<', '2'}, {'!', '=', '1'},
                                          {'<', '=', '4'}, {'=', '=', '0'}, {'>', '=', '5'},
                                          {'>', '>', '3'}, {'|', '|', '7'}};

// Gives 0 for bytes without a single-byte operator, '!' among them.
char SingleCode(char c)
{
    switch (c) {
    case '%':
        return 'c';
    case '&':
        return 'e';
    case '*':
        return 'a';
    case '+':
        return '8';
    case '-':
        return '9';
    case '/':
        return 'b';
    case '<':
        return 'j';
    case '=':
        return 'h';
    case '>':
        return 'i';
    case '^':
        return 'f';
    case '|':
        return 'd';
    default:
        return 0;
    }
}

// A constexpr lookup of every byte that may form an operator. '!' is in it although SingleCode
// gives it no code.
struct OperatorByteTable
{
    bool bytes[256] = {};
    constexpr OperatorByteTable()
    {
        for (const char c : {'!', '%', '&', '*', '+', '-', '/', '<', '=', '>', '^', '|'})
            bytes[static_cast<uint8_t>(c)] = true;
    }
    constexpr bool operator[](uint8_t b) const { return bytes[b]; }
};
constexpr OperatorByteTable OperatorBytes;

} // namespace

bool TExpressionCompiler::IsOperatorByte(char c)
{
    return OperatorBytes[static_cast<uint8_t>(c)];
}

// Binding levels of the operator codes, level 1 binding tightest: *, / and % are 1; + and - are 2;
// shifts are 3; |, & and ^ are 4; comparisons are 5; && and || are 6; = is 7. Anything else is 0,
// which marks an operand.
int TExpressionCompiler::Level(char code)
{
    switch (code) {
    case 'a':
    case 'b':
    case 'c':
        return 1;
    case '8':
    case '9':
        return 2;
    case '2':
    case '3':
        return 3;
    case 'd':
    case 'e':
    case 'f':
        return 4;
    case '0':
    case '1':
    case '4':
    case '5':
    case 'i':
    case 'j':
        return 5;
    case '6':
    case '7':
        return 6;
    case 'h':
        return 7;
    default:
        return 0;
    }
}

bool TExpressionCompiler::IsOperatorToken(std::string_view token)
{
    return token.size() == 2 && token[0] == '*' && Level(token[1]) != 0;
}

bool TExpressionCompiler::IsSingleOperand(std::string_view expression)
{
    // The last byte is never tested, so "a+" counts as a single operand while "-a" does not. The
    // second byte of a two-byte character is skipped.
    for (size_t i = 0; i + 1 < expression.size(); ++i) {
        const char c = expression[i];
        if (IsLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == '(' || c == ')' || IsOperatorByte(c)) return false;
    }
    return true;
}

namespace {

// Tokens kept end to end in one buffer: token i ends at ends[i] and the next
// starts there.
struct TokenList
{
    std::string bytes;
    std::vector<size_t> ends;

    size_t Count() const { return ends.size(); }
    // Token 0 starts at 0. With bytes "a*8b" and ends {1, 3, 4}, token 1 is "*8".
    size_t Start(size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
    std::string_view operator[](size_t i) const
    {
        return std::string_view(bytes).substr(Start(i), ends[i] - Start(i));
    }
};

void TokenizeInto(std::string_view text, std::vector<TExpressionAction>& actions, TokenList& out)
{
    // The operand being read is the tail of out.bytes after the last token.
    std::string& bytes = out.bytes;
    // The operand is empty when no byte has been added since the last token ended.
    const auto operandEmpty = [&] { return bytes.size() == out.Start(out.Count()); };
    const auto flush = [&] {
        if (!operandEmpty()) out.ends.push_back(bytes.size());
    };
    const auto pushOperator = [&](char code) {
        bytes += '*';
        bytes += code;
        out.ends.push_back(bytes.size());
    };
    // No byte of the text becomes more than two.
    bytes.reserve(bytes.size() + 2 * text.size());
    int depth = 0;
    bool quoted = false, expectOperand = true;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<uint8_t>(c);
        // A two-byte character is copied whole, inside or outside groups, and is never read as an
        // operator.
        if (IsLeadByte(c)) {
            bytes += text.substr(i, 2);
            i += 2;
            expectOperand = false;
            continue;
        }
        // Quotes count as one nesting level, so operators between them stay in the operand;
        // brackets count only outside quotes.
        if (c == '"') {
            depth += quoted ? -1 : 1;
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '(' || c == '[') ++depth;
            if (c == ')' || c == ']') --depth;
        }
        // Inside a group, and for non-operator bytes, the byte joins the operand, except that
        // bytes below '!' outside quotes are dropped. So "a + b" gives "a", "*8", "b", and "(a +
        // b)" gives the single token "(a+b)". A closing bracket has already lowered depth and is
        // kept because it is not an operator byte.
        if (depth > 0 || !OperatorBytes[byte]) {
            if ((depth > 0 && quoted) || byte >= '!') {
                bytes += c;
                expectOperand = false;
            }
            ++i;
            continue;
        }
        // Where an operand is due, at the start or after an operator, '+', '-' and '^' begin it as
        // a sign: "a*-b" gives "a", "*a", "-b".
        if (expectOperand && (c == '+' || c == '-' || c == '^')) {
            flush();
            bytes += c;
            expectOperand = false;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && OperatorBytes[static_cast<uint8_t>(text[i + 1])]) {
            const char next = text[i + 1];
            bool taken = false;
            for (const PairOperator& pair : PairOperators) {
                if (pair.first == c && pair.second == next) {
                    flush();
                    pushOperator(pair.code);
                    expectOperand = true;
                    taken = true;
                    break;
                }
            }
            // "++" and "--" after an operand close it as a token and record an increment of that
            // text. For example, "i++ + 1" gives "i", "*8", "1" and an Increment of "i" by +1.
            // With no operand before them, both bytes are dropped.
            if (!taken && (c == '+' || c == '-') && next == c) {
                if (!operandEmpty()) {
                    out.ends.push_back(bytes.size());
                    actions.push_back({TExpressionAction::Kind::Increment,
                                       std::string(out[out.Count() - 1]), c == '+' ? 1 : -1});
                }
                expectOperand = false;
                taken = true;
            }
            if (taken) {
                i += 2;
                continue;
            }
        }
        // A pair that forms no operator, such as "*-", falls through to here: its first byte
        // becomes the operator and the second is read on the next pass.
        if (const char code = SingleCode(c)) {
            flush();
            pushOperator(code);
            expectOperand = true;
        }
        ++i; // a lone "!" is dropped
    }
    flush();
    // Unbalanced brackets or quotes are only recorded as an action; the tokens made so far are
    // still returned.
    if (depth != 0) actions.push_back({TExpressionAction::Kind::UnclosedGroup, {}, 0});
}

} // namespace

std::vector<std::string> TExpressionCompiler::Tokenize(std::string_view text,
                                                       std::vector<TExpressionAction>& actions)
{
    TokenList list;
    TokenizeInto(text, actions, list);
    std::vector<std::string> tokens;
    tokens.reserve(list.Count());
    for (size_t i = 0; i < list.Count(); ++i)
        tokens.emplace_back(list[i]);
    return tokens;
}

// Joined tokens are kept as a tree: joining an operator with its operands
// costs the same however long they are, each pass over a level moves every
// token once, and the postfix text is written out once at the end.
class TExpressionCompiler::Builder
{
public:
    explicit Builder(std::vector<TExpressionAction>& actions) : actions_(actions) {}
    bool TooDeep() const { return tooDeep_; }

    uint32_t Compile(std::string_view text)
    {
        // Groups are read once more for every level they are nested in; an
        // expression that would make that more than a few times its own
        // length is refused like one nested too deeply.
        budget_ = std::max<size_t>(RereadFactor * text.size(), MinRereadBudget);
        TokenList tokens;
        TokenizeInto(text, actions_, tokens);
        return FirstPostfix(std::move(tokens), 0);
    }

    // The node's text, with 0x01 between the pieces of joined tokens.
    void Write(uint32_t root, std::string& out) const
    {
        // The first walk sums the size so the output grows once; the second walk copies into it.
        size_t size = 0;
        Walk(root, [&](uint32_t, size_t length) { size += length; }, [&](int) { ++size; });
        const size_t start = out.size();
        out.resize(start + size);
        char* p = out.data() + start;
        Walk(
            root,
            [&](uint32_t offset, size_t length) {
                std::memcpy(p, text_.data() + offset, length);
                p += length;
            },
            [&](int code) { *p++ = static_cast<char>(code); });
    }

private:
    struct Node
    {
        uint32_t a = 0, b = 0; // a leaf: offset and length in text_; else left and right
        bool leaf = true;
        char opToken = 0; // a leaf that is an operator token: its code
        // The operator code a joined node is written with.
        char joinOp = 0;
        int16_t first = -1; // the first byte of the text; -1 when empty
    };

    // Calls leaf(offset, length) for the leaves' bytes and byte(b) for
    // the bytes joining them, in text order.
    template <class Leaf, class Byte>
    void Walk(uint32_t root, Leaf&& leaf, Byte&& byte) const
    {
        struct Visit
        {
            uint32_t node;
            int stage;
        };
        // An explicit stack rather than recursion, since a chain such as "a+b+c+..." builds a tree
        // as deep as it has operators.
        std::vector<Visit> stack{{root, 0}};
        while (!stack.empty()) {
            Visit& visit = stack.back();
            const Node& node = nodes_[visit.node];
            if (node.leaf) {
                leaf(node.a, node.b);
                stack.pop_back();
            } else if (visit.stage == 0) {
                // The stage is advanced before the push, because push_back may move the stack and
                // leave `visit` dangling.
                visit.stage = 1;
                stack.push_back({node.a, 0});
            } else if (visit.stage == 1) {
                // A joined node writes left, 0x01, right, 0x01, "*" and its code, so "a+b" becomes
                // a, 0x01, b, 0x01, *8.
                byte(0x01);
                visit.stage = 2;
                stack.push_back({node.b, 0});
            } else {
                byte(0x01);
                byte('*');
                byte(static_cast<uint8_t>(node.joinOp));
                stack.pop_back();
            }
        }
    }

    uint32_t Add(const Node& node)
    {
        nodes_.push_back(node);
        return static_cast<uint32_t>(nodes_.size() - 1);
    }

    uint32_t Empty() { return Add(Node{}); }

    // The first token left after joining every level, not expanded.
    uint32_t FirstPostfix(TokenList&& tokens, int depth)
    {
        if (tokens.Count() == 0 || tooDeep_) return Empty();
        const size_t base = text_.size();
        // Token bytes are appended to text_ so leaves can point at them by offset after tokens is
        // released.
        text_ += tokens.bytes;
        // A leaf for each token, and at most one joined node for each.
        const size_t needed = nodes_.size() + 2 * tokens.Count();
        // Growth is at least double. Indices are held rather than references because Expand adds
        // nodes and may move the vector.
        if (needed > nodes_.capacity()) nodes_.reserve(std::max(needed, 2 * nodes_.capacity()));
        std::vector<uint32_t> list, joined;
        list.reserve(tokens.Count());
        // Marks which levels occur so passes over absent levels are skipped. Operands mark level
        // 0, which no pass reads.
        bool levels[8] = {};
        for (size_t i = 0; i < tokens.Count(); ++i) {
            const std::string_view token = tokens[i];
            Node node;
            node.a = static_cast<uint32_t>(base + tokens.Start(i));
            node.b = static_cast<uint32_t>(token.size());
            node.first = token.empty() ? -1 : static_cast<uint8_t>(token[0]);
            if (IsOperatorToken(token)) node.opToken = token[1];
            levels[Level(node.opToken)] = true;
            list.push_back(Add(node));
        }
        // The token buffer is released before any group is expanded, as its bytes now live in
        // text_.
        tokens = {};
        // A lone token, such as a whole "(a+b)", is expanded at once.
        if (list.size() == 1) return Expand(list[0], depth);
        joined.reserve(list.size());
        for (int level = 1; level <= 7; ++level) {
            if (!levels[level]) continue;
            // Left to right; a joined token is the left operand of the next
            // operator of its level.
            joined.clear();
            for (size_t i = 0; i < list.size(); ++i) {
                const char code = nodes_[list[i]].opToken;
                // An operator is joined only when a token stands before and after it. One at the
                // front or the end, or one of another level, is carried over unchanged.
                if (joined.empty() || i + 1 >= list.size() || Level(code) != level) {
                    joined.push_back(list[i]);
                    continue;
                }
                // Both operands are expanded first, so a group is compiled only when an operator
                // takes it. In "a+b*c", level 1 joins b and c and level 2 joins a with that node;
                // the result is written a, b, c, *a, *8.
                const uint32_t left = Expand(joined.back(), depth);
                const uint32_t right = Expand(list[i + 1], depth);
                if (tooDeep_) return Empty();
                Node node;
                node.leaf = false;
                node.a = left;
                node.b = right;
                node.joinOp = code;
                const int16_t first = nodes_[left].first;
                // An empty left operand writes nothing, so the joined text starts with the 0x01
                // after it; first matches what Write would produce.
                node.first = first >= 0 ? first : int16_t{0x01};
                joined.back() = Add(node);
                // Skips the right operand just joined. Working left to right, "a-b-c" joins as
                // (a-b)-c.
                ++i;
            }
            list.swap(joined);
        }
        return list[0];
    }

    // A token starting with "(" becomes the postfix of its inner group.
    uint32_t Expand(uint32_t index, int depth)
    {
        // Only a token whose text starts with "(" is expanded; tokens starting with "[" or a quote
        // stay as they are.
        if (nodes_[index].first != '(') return index;
        if (depth >= MaxGroupDepth) {
            tooDeep_ = true;
            return Empty();
        }
        TokenList tokens;
        {
            std::string text;
            // The block ends before FirstPostfix, so this reference into nodes_ and the copied
            // text are gone before nodes_ can grow.
            const Node& node = nodes_[index];
            if (node.leaf)
                text.assign(text_, node.a, node.b);
            else
                Write(index, text);
            const std::string_view inner = InnerGroup(text);
            // The inner text's length is charged against budget_ before it is tokenized; running
            // out marks the whole expression too deep.
            if (inner.size() > budget_) {
                tooDeep_ = true;
                return Empty();
            }
            budget_ -= inner.size();
            TokenizeInto(inner, actions_, tokens);
        }
        return FirstPostfix(std::move(tokens), depth + 1);
    }

    // With factor 8, a 1 MiB expression may reread 8 MiB of group text, and anything under 512 KiB
    // gets the 4 MiB floor.
    static constexpr size_t RereadFactor = 8;
    static constexpr size_t MinRereadBudget = size_t{4} << 20;

    std::string text_; // the bytes of every leaf
    size_t budget_ = 0;
    std::vector<Node> nodes_;
    std::vector<TExpressionAction>& actions_;
    bool tooDeep_ = false;
};

TCompiledExpression TExpressionCompiler::Compile(std::string_view expression)
{
    TCompiledExpression compiled;
    // Such text is cut to MaxSingleOperand bytes first and then trimmed.
    if (IsSingleOperand(expression)) {
        compiled.Single = true;
        compiled.Operand = TrimSpaces(expression.substr(0, MaxSingleOperand));
        return compiled;
    }
    Builder builder(compiled.Actions);
    const uint32_t root = builder.Compile(expression);
    if (builder.TooDeep()) {
        compiled.TooDeep = true;
        // A refused expression keeps no actions, so increments seen before the refusal are not
        // reported.
        compiled.Actions.clear();
        return compiled;
    }
    std::string& text = compiled.PostfixText;
    builder.Write(root, text);
    const size_t size = text.size();
    // Every 0x01 ends a piece, and the byte after a lead byte is skipped so it is never taken for
    // a separator. The text a, 0x01, b, 0x01, *8 gives ends 1, 3 and 6.
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte == 0x01)
            compiled.PostfixEnds.push_back(i);
        else if (byte >= 0x81 && IsLeadByte(byte))
            ++i;
    }
    // An empty tree writes nothing and leaves PostfixEnds empty.
    if (!text.empty()) compiled.PostfixEnds.push_back(text.size());
    return compiled;
}

} // namespace tsukimi
