/*
 * Implements the three element arrays and their factory, with each growth of element storage
 * counted against an optional memory budget before it is allocated and given back as storage
 * shrinks or the array is destroyed. Charge and Uncharge keep `charged_` equal to what the array
 * has counted, so the base destructor releases exactly the remainder. The base ResizeArray and
 * LoadFromStream check sizes and counts, then hand the work to the subclass's SetCount or
 * LoadElements. Object arrays that own their objects call the callbacks to create, delete, save
 * and load each element, and report failed creates and deletes through the store's reporter.
 */
#include "script/ValueArray.h"

#include "data/TextHelpers.h"
#include "script/ScriptMessages.h"

#include <algorithm>

namespace tsukimi {

namespace {

// An integer element counts four bytes. A string or object slot counts the size of a std::string
// object, and its text length is counted separately.
constexpr uint64_t IntegerBytes = sizeof(int32_t);
constexpr uint64_t TextSlotBytes = sizeof(std::string);

// This is the text part of a string slot's charge. It is used to release text bytes when slots are
// removed or cleared.
uint64_t TextBytes(const std::vector<std::string>& items, size_t from, size_t to)
{
    uint64_t bytes = 0;
    for (size_t i = from; i < to; ++i)
        bytes += items[i].size();
    return bytes;
}

// Gives memory back after a large shrink (a resize alone keeps it).
template <class T>
void Trim(std::vector<T>& items)
{
    // Memory is trimmed only when capacity exceeds twice the size plus 64. For example, capacity
    // 1000 with 500 elements is kept (limit 1064), while 400 elements trims it (limit 864).
    if (items.capacity() > 2 * items.size() + 64) items.shrink_to_fit();
}

} // namespace

void TValueReporter::operator()(std::string_view head, std::string_view name) const
{
    // No message is built when reporting is off or no report function is set.
    if (!Enabled || !Report) return;
    std::string message(head);
    message += name;
    Report(message);
}

TValueArrayCustom::TValueArrayCustom(uint8_t elementType, std::string name, std::string kindName,
                                     bool isReference, int32_t ownerLevel)
    : elementType_(elementType), name_(std::move(name)), lowerName_(LowerText(name_)),
      kindName_(std::move(kindName)), isReference_(isReference), ownerLevel_(ownerLevel)
{}

TValueArrayCustom::~TValueArrayCustom()
{
    // Object arrays already released their elements in their own destructor, so this gives back
    // only what is still counted.
    if (budget_) budget_->Release(charged_);
}

void TValueArrayCustom::Charge(uint64_t bytes)
{
    // The budget is asked first. If it refuses by throwing, `charged_` is never raised, so the two
    // stay in step.
    if (budget_) budget_->Charge(bytes);
    charged_ += bytes;
}

void TValueArrayCustom::Uncharge(uint64_t bytes)
{
    // The clamp keeps `charged_` from going below zero and never gives the budget back more than
    // this array counted.
    bytes = std::min(bytes, charged_);
    charged_ -= bytes;
    if (budget_) budget_->Release(bytes);
}

void TValueArrayCustom::AssignText(std::string& item, std::string_view text)
{
    const size_t before = item.size();
    // A text no longer than the old one is assigned first and the difference released afterwards.
    // A longer text is charged before the assign, so a refusal leaves the item unchanged. For
    // example, "abc" to "abcdef" charges 3 bytes.
    if (text.size() <= before) {
        item.assign(text);
        Uncharge(before - text.size());
        return;
    }
    Charge(text.size() - before);
    try {
        item.assign(text);
    } catch (...) {
        Uncharge(text.size() - before);
        throw;
    }
}

bool TValueArrayCustom::ResizeArray(const TArraySizes& sizes)
{
    // Negative sizes are refused before multiplying. A zero size gives a product of 0, which is an
    // empty array. Sizes {10,20,1,1} give 200 elements.
    const int32_t dims[] = {sizes.D1, sizes.D2, sizes.D3, sizes.D4};
    int64_t product = 1;
    for (const int32_t d : dims) {
        if (d < 0) return false;
        product *= d;
        if (product > MaxElements) return false; // each factor < 2^31: no overflow
    }
    // `sizes_` is stored only after the count has changed. A false result or a throw from SetCount
    // keeps the old sizes.
    if (!SetCount(product)) return false;
    sizes_ = sizes;
    return true;
}

std::optional<int64_t> TValueArrayCustom::FlatIndexOfMany(const TSubscripts& index) const
{
    // Any overflow lies far outside the element range.
    int64_t flat = index.I4;
    // Horner form from I4 inward. With sizes {3,4,1,1} and subscripts (2,1,0,0): ((0*1+0)*4+1)*3+2
    // = 5.
    const int64_t parts[][2] = {
        {sizes_.D3, index.I3}, {sizes_.D2, index.I2}, {sizes_.D1, index.I1}};
    for (const auto& [size, subscript] : parts) {
        if (__builtin_mul_overflow(flat, size, &flat)) return std::nullopt;
        if (__builtin_add_overflow(flat, subscript, &flat)) return std::nullopt;
    }
    if (!InRange(flat)) return std::nullopt;
    return flat;
}

bool TValueArrayCustom::SaveToStream(TMemoryStream& stream) const
{
    // The layout is four sizes, the count, then the subclass's elements. LoadFromStream reads them
    // in the same order.
    stream.WriteI32(sizes_.D1);
    stream.WriteI32(sizes_.D2);
    stream.WriteI32(sizes_.D3);
    stream.WriteI32(sizes_.D4);
    stream.WriteI32(count_);
    SaveElements(stream);
    return true;
}

bool TValueArrayCustom::LoadFromStream(TMemoryStream& stream)
{
    TArraySizes sizes;
    sizes.D1 = stream.ReadI32();
    sizes.D2 = stream.ReadI32();
    sizes.D3 = stream.ReadI32();
    sizes.D4 = stream.ReadI32();
    const int32_t count = stream.ReadI32();
    // `sizes_` is replaced only after the elements have been read. A false result or a throw from
    // LoadElements keeps the old sizes.
    if (!ValidCount(count) || sizes.D1 < 0 || sizes.D2 < 0 || sizes.D3 < 0 || sizes.D4 < 0) {
        return false;
    }
    if (!LoadElements(stream, count)) return false;
    sizes_ = sizes;
    return true;
}

// --- Integers

TValueArrayInteger::TValueArrayInteger(std::string name, int32_t ownerLevel)
    : TValueArrayCustom(ElementInteger, std::move(name), {}, false, ownerLevel)
{}

void TValueArrayInteger::ClearElements()
{
    // Values become zero, while the count and the memory charge are unchanged.
    std::fill(items_.begin(), items_.end(), 0);
}

bool TValueArrayInteger::SetCount(int64_t count)
{
    if (!ValidCount(count)) return false;
    const auto newCount = static_cast<size_t>(count);
    const size_t oldCount = items_.size();
    if (newCount > oldCount) {
        // Growth is charged before the resize, so a refusal throws with nothing changed and a
        // failed resize gives the charge back. For example, growing from 10 to 25 charges 60
        // bytes.
        const uint64_t bytes = (newCount - oldCount) * IntegerBytes;
        Charge(bytes);
        try {
            items_.resize(newCount, 0);
        } catch (...) {
            Uncharge(bytes);
            throw;
        }
    } else {
        items_.resize(newCount);
        Trim(items_);
        Uncharge((oldCount - newCount) * IntegerBytes);
    }
    count_ = static_cast<int32_t>(count);
    return true;
}

bool TValueArrayInteger::GetElement(int64_t flat, TReturnValue& value) const
{
    if (!InRange(flat)) return false;
    value.Kind = TValueKind::Integer;
    value.Number = items_[static_cast<size_t>(flat)];
    value.Text.clear();
    return true;
}

bool TValueArrayInteger::SetElement(int64_t flat, const TReturnValue& value)
{
    if (!InRange(flat) || value.Kind != TValueKind::Integer) return false;
    items_[static_cast<size_t>(flat)] = value.Number;
    return true;
}

void TValueArrayInteger::SaveElements(TMemoryStream& stream) const
{
    for (const int32_t v : items_)
        stream.WriteI32(v);
}

bool TValueArrayInteger::LoadElements(TMemoryStream& stream, int32_t count)
{
    // Four bytes per element must be available from the stream before anything is charged or
    // allocated.
    stream.Require(static_cast<size_t>(count) * 4);
    const uint64_t bytes = static_cast<uint64_t>(count) * IntegerBytes;
    // The new vector is charged in full while the old one still counts. Loading therefore needs
    // both for a moment, and the old charge goes only once the new items replace it.
    Charge(bytes);
    std::vector<int32_t> items;
    try {
        items.resize(static_cast<size_t>(count));
    } catch (...) {
        Uncharge(bytes);
        throw;
    }
    for (int32_t& v : items)
        v = stream.ReadI32();
    Uncharge(items_.size() * IntegerBytes);
    items_ = std::move(items);
    count_ = count;
    return true;
}

// --- Strings

TValueArrayString::TValueArrayString(std::string name, int32_t ownerLevel)
    : TValueArrayCustom(ElementString, std::move(name), {}, false, ownerLevel)
{}

void TValueArrayString::ClearElements()
{
    // Only text bytes are released, because the slots remain and stay charged. Swapping with an
    // empty string frees each buffer instead of just zeroing its length.
    Uncharge(TextBytes(items_, 0, items_.size()));
    for (std::string& s : items_)
        std::string().swap(s);
}

bool TValueArrayString::SetCount(int64_t count)
{
    if (!ValidCount(count)) return false;
    const auto newCount = static_cast<size_t>(count);
    const size_t oldCount = items_.size();
    if (newCount > oldCount) {
        const uint64_t bytes = (newCount - oldCount) * TextSlotBytes;
        Charge(bytes);
        try {
            items_.resize(newCount);
        } catch (...) {
            Uncharge(bytes);
            throw;
        }
    } else {
        // The bytes are computed before the resize because TextBytes needs the strings that are
        // about to be removed.
        const uint64_t bytes = (oldCount - newCount) * TextSlotBytes + TextBytes(items_, newCount, oldCount);
        items_.resize(newCount);
        Trim(items_);
        Uncharge(bytes);
    }
    count_ = static_cast<int32_t>(count);
    return true;
}

bool TValueArrayString::GetElement(int64_t flat, TReturnValue& value) const
{
    if (!InRange(flat)) return false;
    value.Kind = TValueKind::String;
    value.Number = 0;
    value.Text = items_[static_cast<size_t>(flat)];
    return true;
}

bool TValueArrayString::SetElement(int64_t flat, const TReturnValue& value)
{
    if (!InRange(flat) || value.Kind != TValueKind::String) return false;
    AssignText(items_[static_cast<size_t>(flat)], value.Text);
    return true;
}

void TValueArrayString::SaveElements(TMemoryStream& stream) const
{
    for (const std::string& s : items_)
        WriteString(stream, s);
}

bool TValueArrayString::LoadElements(TMemoryStream& stream, int32_t count)
{
    // At least two bytes per element are required up front.
    stream.Require(static_cast<size_t>(count) * 2);
    // `bytes` follows every charge this call makes, so the catch gives back exactly that. This
    // includes text of strings already read when a ReadString fails or a charge is refused.
    uint64_t bytes = static_cast<uint64_t>(count) * TextSlotBytes;
    Charge(bytes);
    std::vector<std::string> items;
    try {
        items.resize(static_cast<size_t>(count));
        for (std::string& s : items) {
            s = ReadString(stream);
            Charge(s.size());
            bytes += s.size();
        }
    } catch (...) {
        Uncharge(bytes);
        throw;
    }
    // The old slots and text are released only after every new string has been read.
    Uncharge(items_.size() * TextSlotBytes + TextBytes(items_, 0, items_.size()));
    items_ = std::move(items);
    count_ = count;
    return true;
}

// --- Object names

TValueArrayObject::TValueArrayObject(std::string name, std::string kindName, bool isReference,
                                     int32_t ownerLevel, TObjectCallbacks* callbacks,
                                     const TValueReporter* reporter)
    : TValueArrayCustom(ElementObject, std::move(name), std::move(kindName), isReference,
                        ownerLevel),
      callbacks_(callbacks), reporter_(reporter)
{}

TValueArrayObject::~TValueArrayObject()
{
    // This deletes owned objects and releases their charge while the object part still exists.
    TValueArrayObject::SetCount(0);
}

void TValueArrayObject::Report(std::string_view head, std::string_view name) const
{
    if (reporter_) (*reporter_)(head, name);
}

void TValueArrayObject::ClearElements()
{
    // Names are emptied but no objects are deleted. Slot and object shares stay counted.
    Uncharge(TextBytes(items_, 0, items_.size()));
    for (std::string& s : items_)
        std::string().swap(s);
}

uint64_t TValueArrayObject::ElementBytes() const
{
    // A reference array, or one without callbacks, counts only the slot.
    return TextSlotBytes + (Owning() ? callbacks_->ObjectBytes(KindName()) : 0);
}

bool TValueArrayObject::SetCount(int64_t count)
{
    if (!ValidCount(count)) return false;
    const auto newCount = static_cast<size_t>(count);
    // An equal count does nothing.
    if (newCount < items_.size())
        Shrink(newCount);
    else if (newCount > items_.size())
        Grow(newCount);
    return true;
}

void TValueArrayObject::Shrink(size_t newCount)
{
    const size_t oldCount = items_.size();
    if (Owning()) {
        // Objects are deleted from last to first. A failed delete is only reported, and the
        // element is removed anyway.
        for (size_t i = oldCount; i > newCount; --i) {
            const std::string& element = items_[i - 1];
            if (!callbacks_->DeleteObject(KindName(), Name(), element)) {
                Report(script_messages::ObjectFreeFailed, element);
            }
        }
    }
    // Each removed element gives back its slot and object share plus its name's text.
    const uint64_t bytes = (oldCount - newCount) * ElementBytes() + TextBytes(items_, newCount, oldCount);
    items_.resize(newCount);
    Trim(items_);
    count_ = static_cast<int32_t>(newCount);
    Uncharge(bytes);
}

// The whole growth is counted before anything is made; when the budget or
// the machine runs short on the way, what this call made is freed again.
void TValueArrayObject::Grow(size_t newCount)
{
    const size_t oldCount = items_.size();
    // This charges slots and objects only. Each name is charged by AssignText as it is made.
    const uint64_t bytes = (newCount - oldCount) * ElementBytes();
    Charge(bytes);
    size_t made = oldCount;
    try {
        items_.resize(newCount);
        count_ = static_cast<int32_t>(newCount);
        if (!Owning()) return;
        for (; made < newCount; ++made) {
            // For example, level 1, array "Foo" and index 3 give "1_Foo,3".
            std::string element =
                IntToText(OwnerLevel()) + "_" + Name() + "," + IntToText(static_cast<int32_t>(made));
            AssignText(items_[made], element);
            // A failed create is only reported. The element keeps its name and counts as made.
            if (!callbacks_->CreateObject(KindName(), Name(), element)) {
                Report(script_messages::ObjectCreateFailed, element);
            }
        }
    } catch (...) {
        // The loop walks back from index `made`, which is named if AssignText got that far, down
        // to oldCount, deleting each named element. items_.size() caps the start when the resize
        // itself failed.
        for (size_t i = std::min(made + 1, items_.size()); i-- > oldCount;) {
            if (!items_[i].empty()) callbacks_->DeleteObject(KindName(), Name(), items_[i]);
        }
        // The names charged by AssignText are released together with the growth charge. This is
        // zero when the resize failed.
        const uint64_t names = items_.size() > oldCount ? TextBytes(items_, oldCount, items_.size()) : 0;
        items_.resize(oldCount);
        count_ = static_cast<int32_t>(oldCount);
        Uncharge(bytes + names);
        throw;
    }
}

bool TValueArrayObject::GetElement(int64_t flat, TReturnValue& value) const
{
    if (!InRange(flat)) return false;
    value.Kind = TValueKind::Object;
    value.Number = 0;
    value.Text = items_[static_cast<size_t>(flat)];
    return true;
}

bool TValueArrayObject::SetElement(int64_t flat, const TReturnValue& value)
{
    if (!InRange(flat) || value.Kind != TValueKind::Object) return false;
    AssignText(items_[static_cast<size_t>(flat)], value.Text);
    return true;
}

void TValueArrayObject::SaveElements(TMemoryStream& stream) const
{
    for (const std::string& element : items_) {
        WriteString(stream, element);
        if (Owning()) callbacks_->SaveObject(stream, KindName(), Name(), element);
    }
}

bool TValueArrayObject::LoadElements(TMemoryStream& stream, int32_t count)
{
    // Only a fresh array is read; its objects come from the stream, so
    // nothing is created or freed here.
    // A short stream leaves only the elements read so far (and so freed).
    stream.Require(static_cast<size_t>(count) * 2);
    // The old elements' names, slots and object shares are released without calling DeleteObject.
    Uncharge(items_.size() * ElementBytes() + TextBytes(items_, 0, items_.size()));
    items_.clear();
    items_.reserve(static_cast<size_t>(count));
    count_ = 0;
    for (int32_t i = 0; i < count; ++i) {
        std::string element = ReadString(stream);
        // Each element is charged as it is read. A refusal or short stream throws with the earlier
        // elements already counted in `count_` and charged.
        Charge(ElementBytes() + element.size());
        items_.push_back(std::move(element));
        ++count_;
        // The object's data follows its name in the stream, in the same order that SaveElements
        // writes them.
        if (Owning()) callbacks_->LoadObject(stream, KindName(), Name(), items_.back());
    }
    return true;
}

std::unique_ptr<TValueArrayCustom> CreateValueArray(uint8_t elementType, std::string name,
                                                    std::string kindName, bool isReference,
                                                    int32_t ownerLevel, TObjectCallbacks* callbacks,
                                                    const TValueReporter* reporter,
                                                    TScriptMemoryBudget* budget)
{
    std::unique_ptr<TValueArrayCustom> array;
    // An unknown element type returns null before any budget is set.
    switch (elementType) {
    case ElementInteger:
        array = std::make_unique<TValueArrayInteger>(std::move(name), ownerLevel);
        break;
    case ElementString:
        array = std::make_unique<TValueArrayString>(std::move(name), ownerLevel);
        break;
    case ElementObject:
        array = std::make_unique<TValueArrayObject>(std::move(name), std::move(kindName),
                                                    isReference, ownerLevel, callbacks, reporter);
        break;
    default:
        return nullptr;
    }
    // The budget is set while the array is still empty, as SetBudget requires.
    array->SetBudget(budget);
    return array;
}

} // namespace tsukimi
