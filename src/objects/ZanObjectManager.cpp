/*
 * Keeps the script objects of one interpreter: a list of owned records in creation order, plus an
 * index from each lower-cased key to its record. Records are built from kind names and added or
 * dropped through the variable stores' callbacks. Each frame, Update brings in the camera view and
 * updates the groups that the play mode allows, and the draw, mouse, click and navigation passes
 * walk either the list or its priority order. Passes work from pointer snapshots and park removed
 * records in retired_ until the outermost pass ends, because an update can run script. Most entry
 * points do nothing until Attach has set the owner.
 */
#include "objects/ZanObjectManager.h"

#include "data/TextHelpers.h"
#include "graphics/ARGB8888CellDraw.h"
#include "objects/MessageObjectHost.h"
#include "objects/ObjectDataButton.h"
#include "objects/ObjectDataFile.h"
#include "objects/ObjectDataMessage.h"
#include "objects/ObjectDataScrollBar.h"
#include "objects/ObjectDataServices.h"
#include "objects/ObjectDataTimer.h"
#include "objects/ObjectDataVisual.h"
#include "objects/ObjectDispatch.h"
#include "objects/ObjectKinds.h"
#include "objects/PrioritySort.h"
#include "objects/ScriptCommandContext.h"
#include "objects/SystemButtons.h"
#include "script/ZanScript.h"
#include "sound/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tsukimi {

namespace {

// Far off screen: where objects below an exclusive one see the mouse.
constexpr double OffScreen = 65536;
// The starting best score for direction navigation: a candidate has to score below 65536 to be
// taken at all.
constexpr int NoScore = 65536;
// The turn of a view starts right after the compositor's background fill
// (priority -65530, drawn first among its equals by the lowest depth) and
// ends before the first screen-fixed cell.
constexpr double BackgroundPriority = -65530;
constexpr double FixedPriority = 1000;
// These depths lie beyond every element's, so the pushed turn opens before every cell at the
// background priority and closes before every cell at priority 1000.
constexpr double BelowEveryDepth = -1e9, AboveEveryDepth = 1e9;

// The record class BuildObject makes for a kind.
enum class TRecordClass : uint8_t {
    Image,
    Message,
    Button,
    Cursor,
    Sound,
    List,
    File,
    Timer,
    Service,
    ScrollBar
};

// Any kind number not listed here gets the plain service record.
TRecordClass RecordClassOf(uint8_t kind)
{
    switch (kind) {
    case kinds::Msg:
        return TRecordClass::Message;
    case kinds::Btn:
    case kinds::SBtn:
        return TRecordClass::Button;
    case kinds::Img:
    case kinds::SImg:
        return TRecordClass::Image;
    case kinds::Bar:
        return TRecordClass::ScrollBar;
    case kinds::Csr:
    case kinds::SCsr:
        return TRecordClass::Cursor;
    case kinds::Snd:
    case kinds::DSnd:
        return TRecordClass::Sound;
    case kinds::List:
        return TRecordClass::List;
    case kinds::File:
        return TRecordClass::File;
    case kinds::Timer:
        return TRecordClass::Timer;
    default:
        return TRecordClass::Service;
    }
}

// The name is lower-cased and user kinds are tried before built-in ones, so a user kind with a
// built-in kind's name is the one found.
const TObjectKindInfo* KindNamed(std::string_view kindName)
{
    const std::string lower = LowerText(kindName);
    const TObjectKindInfo* kind = FindUserKind(lower);
    // Classes of script object DLLs would be tried here.
    return kind ? kind : FindBuiltInKind(lower);
}

} // namespace

// messageHost_ is built from env_, so this relies on env_ being declared before messageHost_ in
// the class.
TZanObjectManager::TZanObjectManager(TObjectEnvironment environment)
    : env_(std::move(environment)), messageHost_(std::make_unique<TMessageObjectHost>(env_))
{
    // Channel counts are read from the sound slots once, here; without sound they stay as the
    // environment gave them.
    if (env_.sound) {
        env_.streamChannels = env_.sound->Streams().SlotCount();
        env_.effectChannels = env_.sound->Effects().SlotCount();
    }
    // Message and button records receive env_.message when built, and reach the host through it.
    env_.message.host = messageHost_.get();
    textLog_.SetSink(env_.textLog);
}

TZanObjectManager::~TZanObjectManager() = default;

void TZanObjectManager::Attach(TZanScript& owner)
{
    // Only the pointer is kept, and later calls, including the timers' callbacks, dereference it.
    env_.owner = &owner;
}

TZanObjectDataCustom* TZanObjectManager::Item(int index) const
{
    // Out of range gives null rather than failing; SortedInMask relies on this.
    if (index < 0 || index >= Count()) return nullptr;
    return objects_[static_cast<size_t>(index)].get();
}

// --- The list -------------------------------------------------------------------

std::unique_ptr<TZanObjectDataCustom> TZanObjectManager::BuildObject(std::string_view kindName,
                                                                     std::string_view name)
{
    // The result is null for an unknown kind name, and for a cursor kind before an owner is
    // attached.
    const TObjectKindInfo* kind = KindNamed(kindName);
    if (!kind) return nullptr;
    std::string objectName(name);
    const uint8_t number = kind->number, group = kind->group;
    switch (RecordClassOf(number)) {
    case TRecordClass::Message:
        return std::make_unique<TZanObjectDataMessage>(std::move(objectName), number, group,
                                                       ElementContext(), env_.message);
    case TRecordClass::Button:
        return std::make_unique<TZanObjectDataButton>(std::move(objectName), number, group,
                                                      ElementContext(), env_.message);
    case TRecordClass::Image:
        return std::make_unique<TZanObjectDataImage>(std::move(objectName), number, group,
                                                     ElementContext());
    case TRecordClass::ScrollBar:
        return std::make_unique<TZanObjectDataScrollBar>(std::move(objectName), number, group,
                                                         ElementContext());
    case TRecordClass::Cursor:
        if (!env_.owner) return nullptr;
        // Csr takes cursor layer 0 and SCsr layer 1.
        return std::make_unique<TZanObjectDataCursor>(
            std::move(objectName), number, group,
            env_.owner->CursorLayer(number == kinds::Csr ? 0 : 1));
    case TRecordClass::Sound:
        return std::make_unique<TZanObjectDataSound>(std::move(objectName), number, group);
    case TRecordClass::List:
        return std::make_unique<TZanObjectDataStringList>(std::move(objectName), number, group);
    case TRecordClass::File:
        return std::make_unique<TZanObjectDataFile>(std::move(objectName), number, group,
                                                    env_.owner ? env_.owner->Reader().Source()
                                                               : nullptr);
    case TRecordClass::Timer:
        return BuildTimer(std::move(objectName), number, group);
    default:
        return std::make_unique<TZanObjectDataService>(std::move(objectName), number, group);
    }
}

// A timer runs its label on this manager's interpreter, and learns after
// each call whether it still exists.
std::unique_ptr<TZanObjectDataCustom> TZanObjectManager::BuildTimer(std::string name, uint8_t kind,
                                                                    uint8_t group)
{
    // The timer is built without a callback and then given one that captures the record's address;
    // the address stays valid when the unique_ptr moves into the list.
    auto timer = std::make_unique<TZanObjectDataTimer>(std::move(name), kind, group, nullptr);
    const TZanObjectDataCustom* record = timer.get();
    timer->Timer() = TZanTimer([this, record](const std::string& label, const std::string& option) {
        if (env_.owner) env_.owner->RunLabelCall(label, option);
        // After the label call the callback reports whether this very record is still indexed, so
        // a timer that its own label deleted, or replaced with a new object of the same name,
        // stops.
        return Contains(record);
    });
    return timer;
}

bool TZanObjectManager::Contains(const TZanObjectDataCustom* object) const
{
    // Comparing the pointer as well as the key tells a new object with the same name apart from
    // the old one.
    const auto found = byKey_.find(object->Key());
    return found != byKey_.end() && found->second == object;
}

TImageLibContext TZanObjectManager::ElementContext() const
{
    // A copy of the image context gets the channel counts, and the owner's loading-save flag and
    // random generator where the environment left them unset.
    TImageLibContext context = env_.images;
    context.streamChannels = env_.streamChannels;
    context.effectChannels = env_.effectChannels;
    if (env_.owner) {
        if (!context.loadingSave) context.loadingSave = env_.owner->LoadingSaveFlag();
        if (!context.random) context.random = &env_.owner->Random();
    }
    return context;
}

bool TZanObjectManager::AddObject(std::unique_ptr<TZanObjectDataCustom> object)
{
    if (!object) return false;
    // The index is tried first, so a name already in use is refused before anything changes; the
    // refused record is destroyed when object goes out of scope.
    const auto [entry, added] = byKey_.try_emplace(object->Key(), object.get());
    if (!added) return false;
    // If push_back throws, the index entry is taken back out, so the index never points at a
    // record the list does not own.
    try {
        objects_.push_back(std::move(object));
    } catch (...) {
        byKey_.erase(entry);
        throw;
    }
    sortNeeded_ = true;
    return true;
}

bool TZanObjectManager::RemoveObject(std::string_view name)
{
    // The name is looked up lower-cased, so removal ignores case.
    const int index = IndexOfName(name, true);
    if (index < 0) return false;
    byKey_.erase(objects_[static_cast<size_t>(index)]->Key());
    // An object removed while a pass runs (a timer's label deleting it, or
    // its own label deleting the timer) is freed when the pass ends.
    if (passes_ > 0) retired_.push_back(std::move(objects_[static_cast<size_t>(index)]));
    // Outside a pass, erasing the slot destroys the record; inside a pass the slot is already
    // empty and retired_ owns the record.
    objects_.erase(objects_.begin() + index);
    sortNeeded_ = true;
    return true;
}

void TZanObjectManager::Clear()
{
    // The same retire rule as RemoveObject applies to every record. The view, the navigation
    // weights, the text log's cursors and the sort caches also go back to their defaults.
    byKey_.clear();
    if (passes_ > 0) {
        for (auto& object : objects_)
            retired_.push_back(std::move(object));
    }
    objects_.clear();
    textLog_.Forget();
    onAxis_ = DefaultOnAxisWeight;
    offAxis_ = DefaultOffAxisWeight;
    view_ = TObjectView{};
    order_.clear();
    priorities_.clear();
    sortNeeded_ = true;
}

int TZanObjectManager::IndexOfName(std::string_view name, bool lowerCase)
{
    const TZanObjectDataCustom* object = FindObject(name, lowerCase);
    if (!object) return -1;
    // Objects mostly go from the end of the list (arrays shrink from their
    // last element, newer variables go first): look there first.
    for (size_t i = objects_.size(); i-- > 0;) {
        if (objects_[i].get() == object) return static_cast<int>(i);
    }
    return -1;
}

TZanObjectDataCustom* TZanObjectManager::FindObject(std::string_view name, bool lowerCase)
{
    // With lowerCase false the name is used as it stands and must already be a key; DispatchFrom
    // looks up its target this way.
    const auto found = lowerCase ? byKey_.find(LowerText(name)) : byKey_.find(name);
    return found == byKey_.end() ? nullptr : found->second;
}

// --- Settings -------------------------------------------------------------------

void TZanObjectManager::SetViewTransform(float x, float y, float zoomX, float zoomY, float angle)
{
    // The view is only stored here; records receive it at their next update or draw.
    view_ = TObjectView{x, y, zoomX, zoomY, angle};
}

void TZanObjectManager::SetNavigationWeights(int onAxis, int offAxis)
{
    // Zero or negative weights fall back to the defaults: (0, 5) gives the default on-axis weight
    // and an off-axis weight of 5.
    onAxis_ = onAxis > 0 ? onAxis : DefaultOnAxisWeight;
    offAxis_ = offAxis > 0 ? offAxis : DefaultOffAxisWeight;
}

// --- The passes -----------------------------------------------------------------

const std::vector<int>& TZanObjectManager::SortByPriority()
{
    const size_t n = objects_.size();
    // There are three outcomes: nothing changed since the last sort, an update ran but no priority
    // moved, or a full re-sort. sortNeeded_ is set by list changes and prioritiesStale_ after each
    // update.
    if (!sortNeeded_ && order_.size() == n) {
        if (!prioritiesStale_) return order_;
        // After an update: the order follows from the priorities in list
        // order alone, so unchanged priorities keep it.
        prioritiesStale_ = false;
        bool same = listPriorities_.size() == n;
        for (size_t i = 0; i < n && same; ++i)
            same = listPriorities_[i] == objects_[i]->Priority();
        if (same) return order_;
    }
    order_.resize(n);
    priorities_.resize(n);
    listPriorities_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        order_[i] = static_cast<int>(i);
        // priorities_ goes to SortFromTheBack with order_, while listPriorities_ stays in list
        // order for the comparison above.
        priorities_[i] = listPriorities_[i] = objects_[i]->Priority();
    }
    SortFromTheBack(order_, priorities_);
    sortNeeded_ = prioritiesStale_ = false;
    return order_;
}

void TZanObjectManager::UpdateObjects(const TObjectUpdateParams& params, uint32_t groupMask)
{
    // An update may run script (timers), which may make and delete
    // objects: the objects of the list as it stands now are updated unless
    // they are gone by their turn; new ones wait for the next pass.
    std::vector<TZanObjectDataCustom*> walk;
    walk.reserve(objects_.size());
    for (const auto& object : objects_) {
        if (object->InMask(groupMask)) walk.push_back(object.get());
    }
    // passes_ counts the passes in progress. Retired records are freed only when the count is back
    // to 0, so a pass started inside another does not free records the outer walk still points at.
    ++passes_;
    for (TZanObjectDataCustom* object : walk) {
        // Testing for emptiness first skips the linear search in the usual case, where nothing was
        // removed.
        if (!retired_.empty() && Retired(object)) continue;
        object->SetView(view_);
        object->Update(params);
    }
    if (--passes_ == 0) retired_.clear();
    // Update may have changed priorities, so the next sort compares them before reusing the old
    // order.
    prioritiesStale_ = true;
}

bool TZanObjectManager::Retired(const TZanObjectDataCustom* object) const
{
    return std::any_of(retired_.begin(), retired_.end(),
                       [object](const auto& retired) { return retired.get() == object; });
}

void TZanObjectManager::DrawObjects(TARGB8888CellDraw& draw, uint32_t drawMask, uint32_t groupMask,
                                    bool drawFixed, const TCameraView* view)
{
    // A camera view, when one is given, replaces the stored view for this draw only. Each object
    // is set back to view_ afterwards, so hit tests keep using the stored view.
    const TObjectView seen =
        view ? TObjectView{static_cast<float>(view->x), static_cast<float>(view->y),
                           static_cast<float>(view->zoomX), static_cast<float>(view->zoomY),
                           static_cast<float>(view->angle)}
             : view_;
    // The elements place themselves by the view's offset and zooms; its
    // angle turns everything between the background and the screen-fixed
    // layers the other way round from the hit test's turn, so that a pixel
    // belongs to the object found under it.
    const bool turned = seen.angle != 0;
    if (turned) {
        TCellTransform turn;
        turn.rotation = -seen.angle;
        draw.PushTransform(turn, BelowEveryDepth, BackgroundPriority);
    }
    for (size_t i = 0; i < objects_.size(); ++i) {
        TZanObjectDataCustom& object = *objects_[i];
        if (!object.InMask(groupMask)) continue;
        // Objects with priority 1000 or more are screen-fixed: they are drawn with the default
        // view, and only when drawFixed is set.
        if (object.Priority() < 1000) {
            object.SetView(seen);
            object.Draw(draw, drawMask);
            object.SetView(view_);
        } else if (drawFixed) {
            object.SetView(TObjectView{});
            object.Draw(draw, drawMask);
            object.SetView(view_);
        }
    }
    // The pop sits at priority 1000 with a depth above all others, matching the push, so every
    // cell drawn in the loop between them is turned.
    if (turned) draw.PopTransform(AboveEveryDepth, FixedPriority);
}

void TZanObjectManager::ObjectPoint(TZanObjectDataCustom& object, int x, int y, double& ox,
                                    double& oy)
{
    ox = x;
    oy = y;
    // x and y are screen pixels; the result is in the object's own space, and stays unchanged for
    // screen-fixed objects.
    object.TransformPoint(env_.screenWidth, env_.screenHeight, ox, oy);
}

// The objects of the mask in sorted order, as pointers (a pass must not
// follow indices that a handler could shift).
std::vector<TZanObjectDataCustom*> TZanObjectManager::SortedInMask(uint32_t groupMask)
{
    std::vector<TZanObjectDataCustom*> walk;
    // SortByPriority returns a member vector, so the order is copied out as pointers here before
    // any handler can trigger a re-sort.
    for (const int index : SortByPriority()) {
        TZanObjectDataCustom* object = Item(index);
        if (object && object->InMask(groupMask)) walk.push_back(object);
    }
    return walk;
}

void TZanObjectManager::MouseObjects(uint32_t inputMask, uint32_t buttons, uint32_t groupMask,
                                     int x, int y)
{
    bool free = true;
    for (TZanObjectDataCustom* object : SortedInMask(groupMask)) {
        // Once an exclusive object under the mouse has taken it, every later object in the order
        // still gets MouseMove, but with the OffScreen point, so it sees the mouse far away.
        double ox = OffScreen, oy = OffScreen;
        if (free) ObjectPoint(*object, x, y, ox, oy);
        object->MouseMove(inputMask, buttons, ox, oy);
        // The exclusive check comes after the object's own MouseMove, so the exclusive object
        // itself still saw the real point.
        if (free && object->IsExclusive() && object->HitTest(inputMask, ox, oy)) free = false;
    }
}

TZanObjectDataCustom* TZanObjectManager::FindClicked(uint32_t inputMask, uint32_t groupMask,
                                                     uint8_t requiredGroup, int x, int y)
{
    TZanObjectDataCustom* found = nullptr;
    bool free = true;
    for (TZanObjectDataCustom* object : SortedInMask(groupMask)) {
        double ox = OffScreen, oy = OffScreen;
        if (free) ObjectPoint(*object, x, y, ox, oy);
        // Every object is still asked in order, and the last one that answers and is in
        // requiredGroup wins. Objects after an exclusive hit are asked with the OffScreen point.
        if (object->ClickQuery(inputMask, ox, oy) && object->Group() == requiredGroup)
            found = object;
        if (free && object->IsExclusive() && object->HitTest(inputMask, ox, oy)) free = false;
    }
    return found;
}

std::vector<TZanObjectDataCustom*> TZanObjectManager::ObjectsAt(uint32_t inputMask,
                                                                uint32_t groupMask, int x, int y)
{
    std::vector<TZanObjectDataCustom*> hits;
    for (TZanObjectDataCustom* object : SortedInMask(groupMask)) {
        // Unlike the mouse and click passes, no object is given the OffScreen point; the walk
        // simply stops after adding the first exclusive hit.
        double ox = 0, oy = 0;
        ObjectPoint(*object, x, y, ox, oy);
        if (!object->HitTest(inputMask, ox, oy)) continue;
        hits.push_back(object);
        if (object->IsExclusive()) break;
    }
    return hits;
}

std::vector<TNavigationPoint> TZanObjectManager::NavigationPoints(uint32_t inputMask)
{
    std::vector<TNavigationPoint> points;
    for (const auto& item : objects_) {
        if (!IsNavigationKind(item->Kind())) continue;
        auto* visual = dynamic_cast<TZanObjectDataVisual*>(item.get());
        if (!visual) continue;
        const TImageLib& element = visual->Element();
        const TImagePoint offset = element.NavigationOffset();
        // Skipped are elements outside the input mask, disabled elements and those whose
        // navigation offset is (0, 0).
        if ((element.InputMask() & inputMask) == 0 || !element.Enabled() ||
            (offset.x == 0 && offset.y == 0))
            continue;
        const int64_t px = int64_t{element.X()} + offset.x;
        const int64_t py = int64_t{element.Y()} + offset.y;
        // Points off screen are dropped, with the edges counting as on screen; the 64-bit sums
        // keep large coordinates from overflowing.
        if (px < 0 || py < 0 || px > env_.screenWidth || py > env_.screenHeight) continue;
        points.push_back({static_cast<int>(px), static_cast<int>(py), element.TabNumber()});
    }
    return points;
}

void TZanObjectManager::NavigateDirection(int mouseX, int mouseY, uint32_t inputMask, int dx,
                                          int dy, int& outX, int& outY)
{
    outX = mouseX;
    outY = mouseY;
    const std::vector<TNavigationPoint> points = NavigationPoints(inputMask);
    if (points.empty()) return;
    // The axis of travel is weighted by onAxis_ and the other axis by offAxis_: moving right (dx
    // 1) weighs the x distance by onAxis_.
    const int64_t xWeight = dx != 0 ? onAxis_ : offAxis_;
    const int64_t yWeight = dy != 0 ? onAxis_ : offAxis_;
    int64_t best = NoScore;
    const TNavigationPoint* found = nullptr;
    for (const TNavigationPoint& p : points) {
        const int64_t ddx = int64_t{p.x} - mouseX, ddy = int64_t{p.y} - mouseY;
        const int64_t ax = std::llabs(ddx), ay = std::llabs(ddy);
        // Points within 3 pixels on both axes count as the current point and are skipped, as are
        // points behind the direction and points less than 4 pixels ahead along it.
        if (ax <= 3 && ay <= 3) continue;
        if (ddx * dx < 0 || ddy * dy < 0 || std::llabs(ddx * dx + ddy * dy) <= 3) continue;
        const bool aligned = (dx != 0 && ay < 3) || (dy != 0 && ax < 3);
        // A point nearly on the line of travel (under 3 pixels across) scores a quarter of its
        // plain distance: 40 pixels right and 1 down gives 41 / 4 = 10.
        if (aligned && (ax + ay) / 4 < best) {
            best = (ax + ay) / 4;
            found = &p;
        }
        const int64_t weighted = ax * xWeight + ay * yWeight;
        if (weighted < best) {
            best = weighted;
            found = &p;
        }
    }
    // With nothing ahead, the point with the lowest weighted distance in any direction is taken,
    // but only when its score is 50 or more; a nearer one leaves the mouse where it is.
    if (!found) {
        for (const TNavigationPoint& p : points) {
            const int64_t weighted = std::llabs(int64_t{p.x} - mouseX) * xWeight +
                                     std::llabs(int64_t{p.y} - mouseY) * yWeight;
            if (weighted < best) {
                best = weighted;
                found = &p;
            }
        }
        if (!found || best < 50) return;
    }
    outX = found->x;
    outY = found->y;
}

void TZanObjectManager::NavigateTab(int mouseX, int mouseY, uint32_t inputMask, int step, int& outX,
                                    int& outY)
{
    outX = mouseX;
    outY = mouseY;
    std::vector<TNavigationPoint> points = NavigationPoints(inputMask);
    if (points.empty()) return;
    // The sort is stable on the tab number, so points with equal numbers keep list order.
    std::stable_sort(
        points.begin(), points.end(),
        [](const TNavigationPoint& a, const TNavigationPoint& b) { return a.tab < b.tab; });
    const int n = static_cast<int>(points.size());
    int current = -1;
    for (int i = 0; i < n; ++i) {
        // The current point is the first one within 1 pixel of the mouse on both axes.
        if (std::abs(points[i].x - mouseX) < 2 && std::abs(points[i].y - mouseY) < 2) {
            current = i;
            break;
        }
    }
    auto answer = [&](int index) {
        outX = points[static_cast<size_t>(index)].x;
        outY = points[static_cast<size_t>(index)].y;
    };
    // Off every point, or with only one point, the step goes to the nearest point by straight-line
    // distance, truncated to an integer; ties keep the first.
    if (current < 0 || n == 1) {
        int nearest = 0;
        int64_t nearestDistance = -1;
        for (int i = 0; i < n; ++i) {
            const double ddx = double(points[i].x) - mouseX, ddy = double(points[i].y) - mouseY;
            const auto distance = static_cast<int64_t>(std::sqrt(ddx * ddx + ddy * ddy));
            if (nearestDistance < 0 || distance < nearestDistance) {
                nearest = i;
                nearestDistance = distance;
            }
        }
        answer(nearest);
        return;
    }
    const int64_t absStep = std::llabs(int64_t{step});
    if (absStep != 100) {
        // Other steps wrap round the list: with 4 points, index 0 and step -1 gives (-1 + 4) % 4 =
        // 3.
        const int64_t moved = (int64_t{current} + step) % n;
        answer(static_cast<int>((moved + n) % n));
        return;
    }
    // A step of plus or minus 100 jumps between groups of tab numbers (tab / 100). It walks from
    // the current point to the first point of another group, then takes the point in that group
    // whose tab % 100 is nearest the current one's: from tab 203 into group 3 it takes 304 over
    // 310.
    const int sign = step < 0 ? -1 : 1;
    const int group = points[current].tab / 100;
    int reached = -1;
    int position = current;
    for (int i = 0; i < n; ++i) {
        position = ((position + sign) % n + n) % n;
        if (points[position].tab / 100 != group) {
            reached = position;
            break;
        }
    }
    if (reached < 0) {
        // When every point is in the same group, the jump steps by one instead.
        answer(((current + sign) % n + n) % n);
        return;
    }
    const int targetGroup = points[reached].tab / 100;
    const int within = points[current].tab % 100;
    int chosen = -1, chosenDistance = 0;
    for (int i = 0; i < n; ++i) {
        if (points[i].tab / 100 != targetGroup) continue;
        const int distance = std::abs(points[i].tab % 100 - within);
        if (chosen < 0 || distance < chosenDistance) {
            chosen = i;
            chosenDistance = distance;
        }
    }
    answer(chosen);
}

void TZanObjectManager::RestoreAll()
{
    for (size_t i = 0; i < objects_.size(); ++i)
        objects_[i]->Restore();
    // Restore may change priorities, so the order is rebuilt on next use.
    sortNeeded_ = true;
}

void TZanObjectManager::StoreAll()
{
    for (const auto& object : objects_)
        object->StoreState();
}

// --- What the interpreter asks ----------------------------------------------------

std::vector<TBuiltInObject> TZanObjectManager::BuiltInObjects() const
{
    std::vector<TBuiltInObject> list;
    for (const TObjectKindInfo& kind : ObjectKinds()) {
        // There is one entry per built-in kind, except that snd and dsnd get one per channel and
        // are left out when there are no channels.
        if (kind.kindClass != TKindClass::BuiltIn) continue;
        int count = 1;
        if (kind.number == kinds::Snd) count = env_.streamChannels;
        if (kind.number == kinds::DSnd) count = env_.effectChannels;
        if (count < 1) continue;
        list.push_back({std::string(kind.variable), std::string(kind.name), count});
    }
    return list;
}

TSwapResult TZanObjectManager::SwapObjects(std::string_view first, std::string_view second)
{
    TZanObjectDataCustom* a = FindObject(first, true);
    TZanObjectDataCustom* b = FindObject(second, true);
    // Names ignore case. Missing objects, or one object swapped with itself, answer Failed.
    if (!a || !b || a == b) return TSwapResult::Failed;
    if (a->Kind() != b->Kind()) return TSwapResult::KindsDiffer;
    auto* imageA = dynamic_cast<TZanObjectDataImage*>(a);
    auto* imageB = dynamic_cast<TZanObjectDataImage*>(b);
    // Images and scroll bars exchange their elements, which can change priorities, so a re-sort is
    // due; lists exchange only their lines.
    if (imageA && imageB) {
        imageA->SwapElement(*imageB);
        sortNeeded_ = true;
        return TSwapResult::Swapped;
    }
    auto* barA = dynamic_cast<TZanObjectDataScrollBar*>(a);
    auto* barB = dynamic_cast<TZanObjectDataScrollBar*>(b);
    if (barA && barB) {
        barA->SwapBar(*barB);
        sortNeeded_ = true;
        return TSwapResult::Swapped;
    }
    auto* listA = dynamic_cast<TZanObjectDataStringList*>(a);
    auto* listB = dynamic_cast<TZanObjectDataStringList*>(b);
    if (listA && listB) {
        listA->Lines().swap(listB->Lines());
        return TSwapResult::Swapped;
    }
    if (a->Kind() == kinds::Snd || a->Kind() == kinds::DSnd) return SwapChannels(*a, *b);
    switch (a->Kind()) {
    case kinds::File:
    // File, Theora and DLL objects answer NotAvailable; any other kind answers Failed.
    case kinds::Theora:
    case kinds::DllObject:
        return TSwapResult::NotAvailable;
    default:
        return TSwapResult::Failed;
    }
}

// Two "snd" or two "dsnd" objects exchange their channels' contents.
TSwapResult TZanObjectManager::SwapChannels(TZanObjectDataCustom& a, TZanObjectDataCustom& b)
{
    auto* soundA = dynamic_cast<TZanObjectDataSound*>(&a);
    auto* soundB = dynamic_cast<TZanObjectDataSound*>(&b);
    // NotAvailable when either record is not a sound record or there is no sound system.
    if (!soundA || !soundB || !env_.sound) return TSwapResult::NotAvailable;
    if (a.Kind() == kinds::Snd)
        env_.sound->Streams().Swap(soundA->Channel(), soundB->Channel());
    else
        env_.sound->Effects().Swap(soundA->Channel(), soundB->Channel());
    return TSwapResult::Swapped;
}

bool TZanObjectManager::SoundPlaying(int channel) const
{
    if (!env_.sound) return false;
    const int state = env_.sound->Streams().GetReportedState(channel);
    // Only the play and loop states count as playing.
    return state == psPLAY || state == psLOOP;
}

int32_t TZanObjectManager::SoundPosition(int channel) const
{
    return env_.sound ? env_.sound->Streams().GetPlayPosition(channel) : 0;
}

TDispatchResult TZanObjectManager::Dispatch(std::string_view target, uint32_t code,
                                            const std::vector<std::string>& arguments,
                                            std::string& kindName)
{
    // Without an owner no command runs: an existing object answers UnknownCommand and a missing
    // one NotFound.
    if (!env_.owner)
        return FindObject(target, false) ? TDispatchResult::UnknownCommand
                                         : TDispatchResult::NotFound;
    return DispatchFrom(*env_.owner, target, code, arguments, kindName);
}

TDispatchResult TZanObjectManager::DispatchFrom(TZanScript& caller, std::string_view target,
                                                uint32_t code,
                                                const std::vector<std::string>& arguments,
                                                std::string& kindName)
{
    // The target is looked up exactly as given, without lower-casing.
    TZanObjectDataCustom* object = FindObject(target, false);
    if (!object) return TDispatchResult::NotFound;
    kindName = KindShortName(object->Kind());
    TScriptCommandContext context(caller);
    // The context reports results to the caller, while owner is the attached interpreter whose
    // objects these are; the two may differ.
    TZanScript& owner = env_.owner ? *env_.owner : caller;
    const TObjectCommandSite site{context, owner, *this, {env_.screenWidth, env_.screenHeight}};
    return RunObjectCommand(site, *object, code, arguments) ? TDispatchResult::Handled
                                                            : TDispatchResult::UnknownCommand;
}

void TZanObjectManager::Update(uint32_t elapsed)
{
    if (!env_.owner) return;
    TZanScript& owner = *env_.owner;
    // System button states, the camera and the cursor layers come first, and the camera's view is
    // stored before the objects update, so records see this frame's view.
    UpdateSystemButtons(owner);
    TCamera& camera = owner.Camera();
    camera.UpdateCamera(elapsed);
    owner.UpdateCursorLayers(elapsed);
    const TCameraView view = camera.Current();
    SetViewTransform(static_cast<float>(view.x), static_cast<float>(view.y),
                     static_cast<float>(view.zoomX), static_cast<float>(view.zoomY),
                     static_cast<float>(view.angle));
    // Play mode 1 uses the view-mode update groups, and the block's mask narrows whichever set
    // applies.
    const uint32_t groups =
        (owner.PlayModeValue == 1 ? group_masks::UpdateView : group_masks::Update) &
        owner.Block().UpdateGroupMask;
    // The frame's own time, before the tick added held, skipped or
    // dropped time, is what counting-mode-0 timers count.
    UpdateObjects({&owner.CellDraw(), owner.InputMask, elapsed, owner.LastFrameMs}, groups);
}

bool TZanObjectManager::Waiting() const
{
    if (!env_.owner) return false;
    const TScriptRoutine* routine = env_.owner->Thread().CurrentRoutine();
    // Wait states 2 and 9 count as waiting, and while waiting Hover also reaches the waiting
    // groups.
    return routine && (routine->WaitState == 2 || routine->WaitState == 9);
}

uint32_t TZanObjectManager::Buttons() const
{
    return env_.mouseButtons ? env_.mouseButtons() : 0;
}

void TZanObjectManager::Hover(int x, int y)
{
    if (!env_.owner) return;
    const uint32_t inputMask = env_.owner->InputMask;
    if (env_.owner->PlayModeValue == 1) {
        // In view mode nothing is hovered and system buttons are frozen.
        MouseObjects(inputMask, 0, group_masks::ClickSystem, 4096, 4096);
        return;
    }
    const uint32_t groups = group_masks::MouseAlways | (Waiting() ? group_masks::MouseWaiting : 0);
    MouseObjects(inputMask, Buttons(), groups, x, y);
}

bool TZanObjectManager::OfferClick(int x, int y, int /*kind*/)
{
    if (!env_.owner) return false;
    TZanScript& owner = *env_.owner;
    const uint32_t inputMask = owner.InputMask;
    // System buttons get the first chance: the last button in the system click groups that accepts
    // the click and belongs to group 8 acts.
    if (auto* button = dynamic_cast<TZanObjectDataButton*>(
            FindClicked(inputMask, group_masks::ClickSystem, 8, x, y))) {
        // One update first, so that the click's motion shows.
        UpdateObjects({&owner.CellDraw(), inputMask, 0, 0}, group_masks::ClickSystem);
        TSystemButtons::Act(owner, button->Button(), systemButtonToggles_);
        return true;
    }
    TScriptRoutine* routine = owner.Thread().CurrentRoutine();
    // Otherwise, and only during wait state 2, a click on a group-3 object of the stop groups ends
    // the wait by zeroing its time.
    if (routine && routine->WaitState == 2 &&
        FindClicked(inputMask, group_masks::ClickStop, 3, x, y)) {
        routine->WaitTime = 0; // the stop step then ends the wait
        return true;
    }
    return false;
}

int TZanObjectManager::MessageWaitState() const
{
    int state = 0;
    for (const auto& object : objects_) {
        if (object->Kind() != kinds::Msg) continue;
        // The answer is the highest state among the message windows, or 0 when there are none. The
        // cast holds because BuildObject makes a message record for every Msg kind.
        state = std::max<int>(state,
                              static_cast<const TZanObjectDataMessage&>(*object).Window().State());
    }
    return state;
}

void TZanObjectManager::ClickMessages(int x, int y)
{
    // Every input bit is allowed, and the object found is not used; only the ClickQuery calls made
    // on the way matter here.
    FindClicked(0xFFFFFFFF, group_masks::ClickMessages, 2, x, y);
}

std::optional<TButtonHit> TZanObjectManager::ClickButton(int x, int y)
{
    if (!env_.owner) return std::nullopt;
    // Only button records in group 3 of the button groups count, and their user ints and strings
    // are copied into the hit.
    auto* button = dynamic_cast<TZanObjectDataButton*>(
        FindClicked(env_.owner->InputMask, group_masks::ClickButtons, 3, x, y));
    if (!button) return std::nullopt;
    TButtonHit hit;
    hit.name = button->Name();
    const TButtonLib& element = button->Button();
    for (int i = 0; i < TImageLib::UserCount; ++i) {
        hit.ints[static_cast<size_t>(i)] = element.UserInt(i);
        hit.strings[static_cast<size_t>(i)] = element.UserString(i);
    }
    return hit;
}

void TZanObjectManager::ButtonWaitStarted()
{
    // Nothing is built while no log sink is set.
    if (!textLog_.Active()) return;
    std::vector<std::pair<std::string, std::string>> choices;
    for (const auto& object : objects_) {
        if (object->Kind() != kinds::Btn) continue;
        auto* record = dynamic_cast<TZanObjectDataButton*>(object.get());
        // Only enabled and unlocked Btn buttons are listed, in list order, each with its full text
        // passed through PlainText.
        if (!record || !record->Button().Enabled() || record->Button().Locked()) continue;
        choices.emplace_back(record->Name(), TTextLog::PlainText(record->Button().FullText()));
    }
    textLog_.Choice(choices);
}

void TZanObjectManager::ButtonWaitEnded(std::string_view name)
{
    textLog_.Chose(name);
}

void TZanObjectManager::UpdateSystemButtons(TZanScript& owner)
{
    std::vector<TButtonLib*> buttons;
    bool selectLoad = false;
    for (const auto& object : objects_) {
        if (object->Kind() != kinds::SBtn) continue;
        auto* record = dynamic_cast<TZanObjectDataButton*>(object.get());
        // System buttons whose first user string is empty are left alone.
        if (!record || record->Button().UserString(0).empty()) continue;
        buttons.push_back(&record->Button());
        selectLoad = selectLoad || LowerText(record->Button().UserString(0)) == "selectload";
    }
    // The select save file's readability is checked on the first frame that has a selectload
    // button, and again only once SelectLoadCheckFrames frames have passed, not on every frame.
    if (selectLoad &&
        (selectLoadAge_ < 0 || selectLoadAge_ >= TSystemButtons::SelectLoadCheckFrames)) {
        selectLoadAvailable_ = owner.SaveFileReadable(TSystemButtons::SelectSaveFile);
        selectLoadAge_ = 0;
    }
    if (selectLoadAge_ >= 0) ++selectLoadAge_;
    if (buttons.empty()) return;
    const TSystemButtons::TInputs inputs = TSystemButtons::InputsOf(owner, selectLoadAvailable_);
    for (TButtonLib* button : buttons) {
        // State can return nothing for a name it does not know, and such buttons keep their flags.
        const auto state = TSystemButtons::State(button->UserString(0), button->UserInt(0),
                                                 button->UserInt(1), inputs);
        if (!state) continue;
        button->SetLocked(state->locked);
        button->SetChecked(state->checked);
    }
}

bool TZanObjectManager::Navigate(int action, int x, int y, int& outX, int& outY)
{
    if (!env_.owner) return false;
    const uint32_t inputMask = env_.owner->InputMask;
    // Actions 26 to 29 move left, right, up and down; 30 and 31 step the tab order forward and
    // back; 32 and 33 jump tab groups; any other action is not handled.
    switch (action) {
    case 26:
        NavigateDirection(x, y, inputMask, -1, 0, outX, outY);
        return true;
    case 27:
        NavigateDirection(x, y, inputMask, 1, 0, outX, outY);
        return true;
    case 28:
        NavigateDirection(x, y, inputMask, 0, -1, outX, outY);
        return true;
    case 29:
        NavigateDirection(x, y, inputMask, 0, 1, outX, outY);
        return true;
    case 30:
        NavigateTab(x, y, inputMask, 1, outX, outY);
        return true;
    case 31:
        NavigateTab(x, y, inputMask, -1, outX, outY);
        return true;
    case 32:
        NavigateTab(x, y, inputMask, 100, outX, outY);
        return true;
    case 33:
        NavigateTab(x, y, inputMask, -100, outX, outY);
        return true;
    default:
        return false;
    }
}

std::vector<std::string> TZanObjectManager::DescribeAll() const
{
    std::vector<std::string> lines;
    for (const auto& object : objects_) {
        // Each line holds the name, the kind's short name and the record's own description.
        lines.push_back(object->Name() + " " + std::string(KindShortName(object->Kind())) + " " +
                        object->Describe());
    }
    return lines;
}

// --- The variable stores' callbacks ---------------------------------------------------

bool TZanObjectManager::CreateObject(std::string_view kindName, std::string_view,
                                     std::string_view elementName)
{
    // The middle name argument is not used; the element name becomes the object name. The result
    // is false for an unknown kind or a name already in use.
    return AddObject(BuildObject(kindName, elementName));
}

bool TZanObjectManager::DeleteObject(std::string_view, std::string_view,
                                     std::string_view elementName)
{
    return RemoveObject(elementName);
}

void TZanObjectManager::SaveObject(TMemoryStream& stream, std::string_view kindName,
                                   std::string_view, std::string_view elementName)
{
    // The object is found by its name, ignoring case.
    if (TZanObjectDataCustom* object = FindObject(elementName, true)) {
        object->SaveToStream(stream);
        return;
    }
    // A missing object still writes its kind's block, so that the objects
    // after it read back from their own places.
    if (auto stand = BuildObject(kindName, elementName)) stand->SaveToStream(stream);
}

// What BuildObject allocates for one object of the kind, with the list and
// index entries that keep it: the record, and for the visual kinds the
// element with its animation.
uint64_t TZanObjectManager::ObjectBytes(std::string_view kindName) const
{
    // 128 bytes are counted for the list and index entries, and an unknown kind counts only these.
    constexpr uint64_t Bookkeeping = 128;
    const TObjectKindInfo* kind = KindNamed(kindName);
    if (!kind) return Bookkeeping;
    switch (RecordClassOf(kind->number)) {
    case TRecordClass::Image:
        return sizeof(TZanObjectDataImage) + sizeof(TImageLib) + sizeof(TAnimationBMP) +
               Bookkeeping;
    case TRecordClass::Message:
        return sizeof(TZanObjectDataMessage) + sizeof(TMessageLib) + sizeof(TAnimationBMP) +
               Bookkeeping;
    case TRecordClass::Button:
        return sizeof(TZanObjectDataButton) + sizeof(TButtonLib) + sizeof(TAnimationBMP) +
               Bookkeeping;
    case TRecordClass::ScrollBar:
        // A scroll bar counts three lock images, each with its own animation.
        return sizeof(TZanObjectDataScrollBar) + sizeof(TImageScrollBar) +
               3 * (sizeof(TLockImage) + sizeof(TAnimationBMP)) + Bookkeeping;
    case TRecordClass::Cursor:
        return sizeof(TZanObjectDataCursor) + Bookkeeping;
    case TRecordClass::Sound:
        return sizeof(TZanObjectDataSound) + Bookkeeping;
    case TRecordClass::List:
        return sizeof(TZanObjectDataStringList) + Bookkeeping;
    case TRecordClass::File:
        return sizeof(TZanObjectDataFile) + Bookkeeping;
    case TRecordClass::Timer:
        return sizeof(TZanObjectDataTimer) + Bookkeeping;
    default:
        return sizeof(TZanObjectDataService) + Bookkeeping;
    }
}

void TZanObjectManager::LoadObject(TMemoryStream& stream, std::string_view kindName,
                                   std::string_view, std::string_view elementName)
{
    // An unknown kind reads nothing from the stream and adds nothing.
    std::unique_ptr<TZanObjectDataCustom> object = BuildObject(kindName, elementName);
    if (!object) return;
    // A block that does not read back leaves the rest of the stream
    // unreadable: the whole load fails.
    if (!object->LoadFromStream(stream)) throw StreamError("object block");
    // If the name is already in use, AddObject refuses and the newly read record is dropped,
    // although its block has already been read from the stream.
    AddObject(std::move(object));
}

} // namespace tsukimi
