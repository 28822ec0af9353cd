/*
 * Finds an engine message's English gloss by comparing the message byte for byte against a fixed
 * table of UTF-8 message parts. EnglishGloss first drops the script reader's lead, then tests
 * every entry with Matches and keeps the one whose fixed part is longest, so the table's order
 * does not choose between overlapping parts; on equal lengths the earlier entry wins. The returned
 * view points into the table's string literals, so it stays valid for the whole run.
 */
#include "script/MessageGlosses.h"

namespace tsukimi {

namespace {

// One table row: the fixed text a message carries, the gloss given for it, and whether that text
// is compared with the message's head or with its tail.
struct TGloss
{
    std::string_view message; // its fixed part, UTF-8
    std::string_view gloss;
    bool tail = false; // the fixed part ends the message (a name comes first)
};

// Each message's Shift-JIS text is beside its code; these are the same texts
// in UTF-8. Where two share a head, the longer one is found first.
constexpr TGloss Glosses[] = {
    // The expression evaluator and the variable stores.
    {"未定義の変数：", "unknown variable"},
    {"計算式が間違っています。", "malformed expression"},
    {"計算中エラーが発生しました。", "the expression failed while it was evaluated"},
    {"カッコが正しく閉じられていません", "a bracket is not closed"},
    {"文法エラー：", "syntax error"},
    {"変数に読み込みロックがかかっています:", "the variable is locked against reading"},
    {"範囲外の配列を読み込もうとしました:", "array index out of range"},
    {"変数が宣言されていません:", "the variable is not declared"},
    {"変数に書き込みロックがかかっています:", "the variable is locked against writing"},
    {"範囲外の配列に書き込もうとしました:", "array index out of range"},
    {"変数に生成・削除ロックがかかっています:", "the variable is locked against resizing"},
    {"Objectの解放に失敗しました：", "the object could not be freed"},
    {"Objectの生成に失敗しました：", "the object could not be created"},
    // The script reader.
    {"インクルードファイルの無限循環エラーです。", "the includes form a loop"},
    {"ファイル読み込みに失敗しました。", "the file could not be read"},
    {"ファイルが見つかりません：「", "the included file is in no pack"},
    {"ファイルが見つかりません:", "no pack holds the file"},
    {"自分のファイルをインクルードしようとしました:", "a file includes itself"},
    // The interpreter: commands, blocks, jumps and calls.
    {"未定義の命令：", "unknown command"},
    {"未定義のオブジェクト：", "unknown object"},
    {"指定されたオブジェクト「", "this object kind has no such command"},
    {"オブジェクトが指定されていません。", "no object in scope: name one with \\scp first"},
    {"メモリが不足しています：", "out of memory"},
    {"サブルーチンスタックが限界値を超えました。", "subroutine calls nested too deeply"},
    {"ブロックスタックが限界値を超えました。", "blocks nested too deeply"},
    {"\\if～\\fi/\\for～\\next間にラベルを設置しないでください",
     "a label inside an \\if or \\for block"},
    {"if:評価・比較に『=』は使用できません。", "\\if: = assigns; compare with =="},
    {"if：評価式が間違っています：", "\\if: the condition is not a number"},
    {"\\else：\\if～\\fiの中でしか使用できません", "outside an \\if block"},
    {"\\else：対となる\\if,\\caseがみつかりません", "\\else without its \\if or \\case"},
    {"for:評価・比較に『=』は使用できません。", "\\for: = assigns; compare with =="},
    {"\\ans：対応する\\caseが見つかりません", "\\ans without its \\case"},
    {"\\end : 対となる制御命令(\\if,\\for,\\swit)が見つかりません",
     "\\end without its \\if, \\for or \\case"},
    {"\\go：ジャンプ先が見つかりません：", "no such label or script"},
    {"\\jmp：ジャンプ先が見つかりません：", "no such label or script"},
    {"\\sub：不明なファイル名かラベル：", "no such label or script"},
    {"\\ret : 対となる\\subが見つかりません : ", "\\ret without its \\sub"},
    {"\\brkは\\for～\\nextの中でしか使用できません", "\\brk outside a \\for loop"},
    {"\\cntは\\for～\\nextの中でしか使用できません", "\\cnt outside a \\for loop"},
    {"\\stop:指定されたラベルが見つかりません:", "no such label"},
    {"システム変数はオブジェクトを生成することが出来ません：", "\\svar cannot declare objects"},
    {"計算に失敗しました：", "the expression failed"},
    {"オブジェクトのスワップに失敗しました:", "these objects cannot be swapped"},
    {"型が異なります:", "the two are of different kinds"},
    {"オブジェクト型以外の変数はスコープ出来ません：", "only objects can be put in scope"},
    {"この命令はまだ使用できません：", "this command is not available yet"},
    // The path resolver.
    {"FileIO：パスの最初に\\を付けないでください：", "a path must not start with \\"},
    {"FileIO：パスに\\\\が含まないでください：", "a path must not hold \\\\"},
    {"FileIO：パスに/を使わないでください：", "write paths with \\, not /"},
    {"FileIO：指定されたファイルが見つかりません：", "file not found"},
    // Object commands.
    {"\\l：画像のロードに失敗：", "the picture could not be loaded"},
    {"\\li：画像のロードに失敗：No", "the picture could not be loaded"},
    {"\\ls：サウンドのロードに失敗：No", "the sound could not be loaded"},
    {"\\l：サウンドデータのロードに失敗：", "the sound could not be loaded"},
    {"\\l:サウンドデータのロードに失敗：", "the sound could not be loaded"},
    {"ファイルの読み込みに失敗", "the file's data cannot be decoded"},
    {"\\?li：範囲外を指定しました。", "slot out of range"},
    {"\\?ls：範囲外を指定しました。", "slot out of range"},
    {"\\fo：範囲外を指定しました。０～３１までです。", "out of range: 0 to 31"},
    {"\\?fo：範囲外を指定しました。０～３１までです。", "out of range: 0 to 31"},
    {"\\gfk：範囲外の番号を指定しました。1～31までです。", "out of range: 1 to 31"},
    {"\\?gfk：範囲外の番号を指定しました。1～31までです。", "out of range: 1 to 31"},
    {"\\gfs：範囲外の番号を指定しました。1～31までです。", "out of range: 1 to 31"},
    {"\\?gfs：範囲外の番号を指定しました。1～31までです。", "out of range: 1 to 31"},
    {"\\sc:範囲外のチャンネルを指定しました", "sound channel out of range"},
    {"\\dc:範囲外のチャンネルを指定しました", "sound channel out of range"},
    {"\\mem:list型を引数に指定してください", "\\mem needs a list object"},
    {"\\o：不正な値が入力されました：", "bad value"},
    {"指定されたイベントはありません", "no such event"},
    {"メッセージ：未定義の文字命令を検知：[", "unknown text tag"},
    // The image decoders.
    {"Bitmapの読み込みに失敗", "the bitmap cannot be decoded"},
    {"規格外のJPEGを読み込みました。読み込みを中断します。", "unsupported JPEG; not loaded"},
    {"の読み込みに失敗しました", "could not be read", true},
};

// True when the entry's fixed part is the message's head, or its tail for a tail entry; the
// compare is byte for byte, so a message still in Shift-JIS never matches.
bool Matches(const TGloss& entry, std::string_view message)
{
    // Needed before the tail compare: with a shorter message the start offset would underflow and
    // substr would throw std::out_of_range.
    if (message.size() < entry.message.size()) return false;
    // A tail entry compares the message's last bytes, so a name or path in front of the fixed part
    // is ignored; a head entry ignores whatever follows it.
    return entry.tail ? message.substr(message.size() - entry.message.size()) == entry.message
                      : message.substr(0, entry.message.size()) == entry.message;
}

// The script reader puts this before each of its messages.
constexpr std::string_view ReaderLead = "スクリプトファイル:";

} // namespace

std::string_view EnglishGloss(std::string_view utf8Message)
{
    // Only one lead is removed; the rest is then matched as if the reader had not added it.
    if (utf8Message.substr(0, ReaderLead.size()) == ReaderLead)
        utf8Message.remove_prefix(ReaderLead.size());
    // Every entry is tried: a message that matches a 12-byte head and a 30-byte tail gets the
    // tail's gloss, and an empty message matches nothing, since every fixed part is non-empty,
    // giving an empty view.
    const TGloss* best = nullptr;
    for (const TGloss& entry : Glosses)
        if (Matches(entry, utf8Message) && (!best || entry.message.size() > best->message.size()))
            best = &entry;
    return best ? best->gloss : std::string_view();
}

} // namespace tsukimi
