// TLText's markers: filling variables (PutString, PutStrings, the variable walk) and the
// edits that put many values in with one move of the text between them.
#include "LTexts.h"

#include "AAUT1.h"
#include "Variant.h"

#include <cstring>
#include <unordered_map>

void TLText::applyEdits(const std::vector<Edit>& edits, std::string_view pool) {
    if (edits.empty())
        return;
    char* doc = block_.get();
    const size_t n = edits.size();
    // Stretch i (0 .. n) is the text between edit i - 1 and edit i; it moves by the growth of
    // the edits before it. Stretches moving towards the start go first, from the start; then
    // those moving towards the end, from the end. So no stretch is overwritten before it moved.
    const auto stretchStart = [&](size_t i) {
        return i == 0 ? 0 : edits[i - 1].Start + edits[i - 1].Length;
    };
    const auto stretchEnd = [&](size_t i) { return i == n ? textLength_ : edits[i].Start; };
    const auto move = [&](size_t i, std::int64_t shift) {
        const int from = stretchStart(i);
        std::memmove(doc + from + shift, doc + from, static_cast<size_t>(stretchEnd(i) - from));
    };
    const auto editGrowth = [&](size_t i) {
        return static_cast<std::int64_t>(edits[i].ValueLength) - edits[i].Length;
    };
    std::int64_t shift = 0;
    for (size_t i = 1; i <= n; ++i) {
        shift += editGrowth(i - 1);
        if (shift < 0)
            move(i, shift);
    }
    const std::int64_t total = shift;
    for (size_t i = n; i >= 1; --i) {
        if (shift > 0)
            move(i, shift);
        shift -= editGrowth(i - 1);
    }
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(doc + edits[i].Start + shift, pool.data() + edits[i].ValueAt,
                    edits[i].ValueLength);
        shift += editGrowth(i);
    }
    textLength_ = static_cast<int>(textLength_ + total);
}

bool TLText::applyAllOrNone(const std::vector<Edit>& edits, std::string_view pool) {
    std::int64_t grown = 0;
    for (const auto& e : edits)
        grown += static_cast<std::int64_t>(e.ValueLength) - e.Length;
    if (edits.empty() || !fits(textLength_ + grown))
        return false;
    applyEdits(edits, pool);
    changed();
    return true;
}

void TLText::settle() {
    if (pending_.empty())
        return;
    applyEdits(pending_, pendingValues_);
    // Every replacement lies before the walk's place.
    const auto shift = static_cast<int>(pendingGrowth_);
    walkFrom_ += shift;
    markerStart_ += shift;
    markerEnd_ += shift;
    walkHint_ = {};
    walkUc_ = {};
    dropPending();
}

void TLText::dropPending() {
    pending_.clear();
    pendingValues_.clear();
    pendingGrowth_ = 0;
}

std::string TLText::markerName(int start, int end, TRtfUcTracker& uc) const {
    const std::string_view raw(block_.get() + start + 1, static_cast<size_t>(end - start - 1));
    if (raw.find('\\') == std::string_view::npos)
        return std::string(raw);
    return DecodeMarkerName(
        raw, uc.At({block_.get(), static_cast<size_t>(textLength_)}, static_cast<size_t>(start)));
}

std::vector<TLText::Edit> TLText::matchingMarkers(const std::string& upperName) {
    std::vector<Edit> edits;
    CloseHint hint;
    TRtfUcTracker uc;
    int position = 0;
    int start = 0;
    int end = 0;
    while (position < textLength_ && locateMarker(position, false, start, end, hint)) {
        const std::string_view raw(block_.get() + start + 1, static_cast<size_t>(end - start - 1));
        // A name without escapes can only match a name of its own length.
        const bool candidate = raw.size() == upperName.size() || raw.find('\\') != raw.npos;
        if (candidate && UpperCaseGerman(markerName(start, end, uc)) == upperName) {
            edits.push_back({start, end - start + 1, 0, 0});
            position = end + 1;
        } else {
            position = start + 1;
        }
    }
    return edits;
}

void TLText::PutString(const std::string& name, const std::string& value) {
    settle();
    std::vector<Edit> edits = matchingMarkers(UpperCaseGerman(name));
    const std::string text = EscapeRtfText(value);
    for (auto& e : edits)
        e.ValueLength = text.size();
    applyAllOrNone(edits, text);
}

void TLText::PutStrings(const std::map<std::string, std::string>& values) {
    settle();
    // The first name of each spelling wins, as with PutString in the map's order.
    std::string pool;
    std::unordered_map<std::string, std::pair<size_t, size_t>> slices;
    for (const auto& [name, value] : values) {
        const auto [it, added] = slices.try_emplace(UpperCaseGerman(name));
        if (!added)
            continue;
        const std::string text = EscapeRtfText(value);
        it->second = {pool.size(), text.size()};
        pool += text;
    }
    std::vector<Edit> edits;
    CloseHint hint;
    TRtfUcTracker uc;
    int position = 0;
    int start = 0;
    int end = 0;
    while (position < textLength_ && locateMarker(position, false, start, end, hint)) {
        const auto found = slices.find(UpperCaseGerman(markerName(start, end, uc)));
        if (found != slices.end()) {
            edits.push_back({start, end - start + 1, found->second.first, found->second.second});
            position = end + 1;
        } else {
            position = start + 1;
        }
    }
    applyAllOrNone(edits, pool);
}

std::vector<std::string> TLText::UnfilledMarkers() {
    settle();
    std::vector<std::string> names;
    std::unordered_map<std::string, bool> seen;
    CloseHint hint;
    TRtfUcTracker uc;
    int position = 0;
    int start = 0;
    int end = 0;
    while (position < textLength_ && locateMarker(position, false, start, end, hint, true)) {
        std::string name = markerName(start, end, uc);
        if (seen.try_emplace(UpperCaseGerman(name), true).second)
            names.push_back(std::move(name));
        position = start + 1;
    }
    return names;
}

void TLText::endWalk() {
    variablePos_ = -1;
    walking_ = false;
    onVariable_ = false;
}

void TLText::changed() {
    ++revision_;
    endWalk();
}

std::string TLText::GetFirstVariable() {
    settle();
    endWalk();
    return GetNextVariable();
}

std::string TLText::GetNextVariable() {
    if (!Variant().TextVariableWalk)
        return {};
    if (!walking_) {
        // A walk that has ended starts again at the beginning.
        settle();
        walking_ = true;
        walkFrom_ = 0;
        walkHint_ = {};
        walkUc_ = {};
    } else if (onVariable_) {
        walkFrom_ = markerStart_ + 1;
    }
    onVariable_ = false;
    variablePos_ = -1;
    int start = 0;
    int end = 0;
    if (walkFrom_ >= textLength_ || !locateMarker(walkFrom_, false, start, end, walkHint_)) {
        endWalk();
        return {};
    }
    markerStart_ = start;
    markerEnd_ = end;
    variablePos_ = static_cast<int>(start + pendingGrowth_);
    onVariable_ = true;
    return UpperCaseGerman(markerName(start, end, walkUc_));
}

void TLText::ReplaceVariable(const std::string& value) {
    // Only the marker the walk stands on: not after the walk ended, nor twice.
    if (!Variant().TextVariableWalk || !onVariable_)
        return;
    const std::string text = EscapeRtfText(value);
    const int length = markerEnd_ - markerStart_ + 1;
    const std::int64_t grown = static_cast<std::int64_t>(text.size()) - length;
    if (!fits(textLength_ + pendingGrowth_ + grown))
        return;
    pending_.push_back({markerStart_, length, pendingValues_.size(), text.size()});
    pendingValues_ += text;
    pendingGrowth_ += grown;
    ++revision_;
    onVariable_ = false;
    // The walk goes on behind the value, so a value is never walked into.
    walkFrom_ = markerEnd_ + 1;
}
