/*
 * Lists the script command names, grouped by the objects that accept them. Each TCommandSet pairs
 * a space-separated list of object names (empty for the commands that need no object) with a
 * space-separated list of command names. Names are split from these strings each time they are
 * asked for. The set of packed codes behind IsKnownCommandCode is built once, on first use, from
 * the merged names of all sets.
 */
#include "objects/CommandCatalog.h"

#include "script/CommandCodes.h"

#include <algorithm>
#include <unordered_set>

namespace tsukimi {
namespace {

// The order of the sets decides the order of AllCommandNames. A name found in several sets, such
// as "p" or "?p", is listed once there, at its first set, and packs to one code whichever object
// it belongs to.
constexpr TCommandSet Sets[] = {
    {"", // the commands that need no object
     "if then else for case ans end go jmp sub subr ret brk cnt var gvar "
     "svar init del sarr garr vexs cal swap vget vset fobj scp srct exop "
     "thrd lexs fexs wait clk time sndt wav msg btn stop play draw skip "
     "zero fmt rep btra bsub bmat bspl div len hlen pos hpos cpy copy hcpy "
     "lowc upc trim zenc hanc ddlg dbrk dmon dout"},
    {"img simg msg btn sbtn csr scsr", // the common visual commands
     "p p2 p3 ps ?p ?p2 ?p3 ?ps ?hit a i ?a in ?in alg ?alg alr ?alr bm ?bm "
     "sc ?sc dc ?dc sp ?sp tab ?tab ss ds col ?col skp d e ?e ge l ?l gf li "
     "?li ls ?ls fo ?fo flt ?flt lv ?lv lsk ?lsk lst ?lst ?tt tmp ?tmp tf "
     "?tf m ?m gm mm ?mm mi ?mi ui ?ui us ?us mem exv ?exv v ?v vtn ?vtn fr "
     "?wh gx gy gz gfk ?gfk gfs ?gfs wim ?wim ost ?ost out ?out"},
    {"msg btn sbtn", // message windows (and buttons)
     "t o tp n oc orc orb opc opr w cc mc ?mc ts ?tp tlt ?tlt ns ?ns nsw "
     "?nsw kwb ?kwb kwe ?kwe kwd ?kwd kwl ?kwl as ?as ap ?ap ac wf wv sk sv "
     "agc lg gt"},
    {"btn sbtn", // buttons
     "bc ?bc ck ?ck lk ?lk"},
    {"snd",
     "i l p s t vtn v pan sk sv agc sw eq ?l gf ?p gp ?t ?vtn ?v gv ?tt tt "
     "gt ?nt ?sk ?nv ?pan ?agc"},
    {"dsnd",
     "i l p s t vtn v mv gf ?l gp ?p ?t ?vtn ?v gv"},
    {"sys",
     "c e ee h l m s rr r qs ql rsr fm p ?p lk ?lk in ?in out ?out lkc ?lkc "
     "ckc ?ckc hf lf sf mf sr sret ?sr n n2 ?n v ?v fc ?fc tc ?tc eve ?eve "
     "run ?run tz ?tz ap ?ap ss ?ss skp ?skp dskp ?gs ?mt ?mrd ?mpd hdr "
     "?hdr ?ver cr"},
    {"skey",
     "a d i lk ?lk"},
    {"slog",
     "g ?g s k cc lk i ?lk"},
    {"flog",
     "a d g ?g s cc lk i ?lk"},
    {"path",
     "a d i lk ?lk"},
    {"list",
     "a aa ad s v c d dd sw i sort l stf asn ?c ?s ?n ?v idx idxn txt"},
    {"file",
     "l i g gl c ?l"},
    {"timer",
     "l ?l t ?t e d ?e in ?in out ?out tt ?tt i"},
    {"dat",
     "s l g ?g gd ?gd c d cp"},
    {"sdat",
     "s l g ?g d i"},
    {"mdat",
     "s l g ?g gd ?gd c cp d i"},
    {"rep",
     "a d i lk ?lk et nt"},
    {"math",
     "rnd sin cos tan sqr sqrt pow abs min max atan"},
    {"clip",
     "ct pt gt cl pl cb ci"},
    {"misc",
     "id crc code now ?now tgt prm lng ?lng gcd gsf gfe efn exp efe cfe "
     "fsha ptof glpk info exct"},
    {"ext",
     "s i"},
    {"inp",
     "k k2 kl kl2 sk mp mw smp mh ms sc ?sc bs bsv ?bsv gbc gsc ?hit"},
    {"cfg",
     "smr dfs fs ?fs cm ?cm dcm fps ?fps dfps fdd ?fdd sb ?sb dsb il ?il "
     "dil cs ?cs dcs md ?md dmd crc ?crc dcrc ttm ?ttm dttm sfs ?sfs blt "
     "?blt kct ?kct dsf ?dsf ssd ?ssd ssm ?ssm mot ?mot gim ?gim mht ?mht "
     "vsw ?vsw fdm ?fdm mam a43 ?mam ?a43 mas ?mas nfs ?nfs rfs ?rfs vb vv "
     "vs ?vb ?vv ?vs dvb dvv dvs vbm vvm vsm ?vbm ?vvm ?vsm dvbm dvvm dvsm "
     "ms ?ms dms ma ?ma dma mtw ?mtw dmtw mcw ?mcw dmcw vtv ?vtv vtm ?vtm "
     "cvv ?cvv dcvv cvm ?cvm dcvm fn fn2 ?fn dfn fst fst2 ?fst dfst faa "
     "faa2 ?faa dfaa fsc fsc2 ?fsc dfsc fnl ?dss sm ?sm dsm"},
    {"eff",
     "c i fdi fdo bg ?bg mb ?mb ?c v ?v vtn ?vtn sc ?sc dc ?dc"},
    {"cam",
     "i p p2 p3 mm ?mm ?p ?p2 ?p3"},
    {"theora",
     "l i p s e d ?e ?p sk ?sk tt ?tt ?l pp ?pp ss ?ss v ?v vtn ?vtn out "
     "?out in ?in bm ?bm tf ?tf sc ?sc ost ?ost"},
    {"show",
     "l i p s sk ?sk tt ?tt ?p ?l pp ?pp ss ?ss v ?v vtn ?vtn tf ?tf"},
    {"flash",
     "l i p s sk ?sk tt ?tt ?p ?l pp ?pp ss ?ss vv ?vv v ?v"},
    {"dlg",
     "t c p l i e"},
    {"dlgs",
     "d1 d2 d3 d t sl f c o s"},
    {"reg",
     "?k k dk vi vs dv ?v ?kl ?vl"},
    {"bar",
     "l l2 ?l ?l2 p ?p a ?a mm ?mm v ?v mv ?mv vt ?vt e d ?e i skp in ?in "
     "out ?out lk ?lk mi ?mi ui ?ui us ?us sc ?sc dc ?dc vtn ?vtn ?hit"},
    {"log",
     "o t i ?c ?o"},
};

// Runs of spaces and leading or trailing spaces produce no empty names: "a  b " gives "a" and "b".
// The views point into the string literals, which last as long as the program.
std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        // After the last name, end is the text size, so start moves past it and the loop ends.
        start = end + 1;
    }
    return out;
}

const std::unordered_set<uint32_t>& KnownCodes()
{
    // A function-local static is built once, on the first call, and is then shared by every later
    // call.
    static const std::unordered_set<uint32_t> codes = [] {
        std::unordered_set<uint32_t> out;
        for (std::string_view name : AllCommandNames()) out.insert(PackCommand(name));
        return out;
    }();
    return codes;
}

} // namespace

std::span<const TCommandSet> CommandSets()
{
    // A view of the static array, valid for the life of the program.
    return Sets;
}

std::vector<std::string_view> CommandNames(const TCommandSet& set)
{
    // Each call splits again and returns a new vector.
    return Split(set.Names);
}

std::vector<std::string_view> AllCommandNames()
{
    std::vector<std::string_view> out;
    for (const TCommandSet& set : Sets) {
        for (std::string_view name : Split(set.Names)) {
            // The linear search keeps the first occurrence and its order. It costs time
            // proportional to the square of the total name count on each call; KnownCodes makes
            // this call only once.
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        }
    }
    return out;
}

bool IsKnownCommandCode(uint32_t code)
{
    // Only the code is checked, not which object the command was sent to.
    return KnownCodes().count(code) != 0;
}

} // namespace tsukimi
