// TLText's markers: filling variables (PutString, PutStrings, the variable walk) and the
// edits that put many values in with one move of the text between them.
#include "LTexts.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "RtfCodePage.h"
#include "RtfPrintFile.h"
#include "Variant.h"

#include <QString>

#include <algorithm>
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
    // The edits replace markers only: the kept markers move along instead of a new scan.
    const bool keep = variablesValid_;
    if (keep)
        moveVariables(edits);
    changed();
    variablesValid_ = keep;
    return true;
}

void TLText::settle() {
    if (pending_.empty())
        return;
    // Fills by name come in any order; the walk's in the document's.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Edit& a, const Edit& b) { return a.Start < b.Start; });
    applyEdits(pending_, pendingValues_);
    if (variablesValid_)
        moveVariables(pending_);
    // Every replacement lies before the markers the walk has still to visit.
    walkShift_ += pendingGrowth_;
    dropPending();
}

void TLText::dropPending() {
    pending_.clear();
    pendingValues_.clear();
    pendingGrowth_ = 0;
    pendingWalk_ = false;
    std::fill(filledLater_.begin(), filledLater_.end(), false);
}

std::vector<TRtfMarker> TLText::markers(bool keysOnly) const {
    return FindRtfMarkers({block_.get(), static_cast<size_t>(textLength_)}, keysOnly);
}

const std::vector<TRtfMarker>& TLText::variables() {
    if (!variablesValid_) {
        variables_ = markers(false);
        filledLater_.assign(variables_.size(), false);
        variablesValid_ = true;
        byNameValid_ = false;
    }
    return variables_;
}

void TLText::moveVariables(const std::vector<Edit>& edits) {
    std::vector<TRtfMarker> kept;
    kept.reserve(variables_.size());
    size_t e = 0;
    std::int64_t shift = 0;
    for (auto& m : variables_) {
        while (e < edits.size() && static_cast<size_t>(edits[e].Start) < m.Start) {
            shift += static_cast<std::int64_t>(edits[e].ValueLength) - edits[e].Length;
            ++e;
        }
        // An edit inside the marker replaced it.
        if (e < edits.size() && static_cast<size_t>(edits[e].Start) < m.End)
            continue;
        const auto move = [shift](size_t& at) {
            at = static_cast<size_t>(static_cast<std::int64_t>(at) + shift);
        };
        move(m.Start);
        move(m.End);
        for (auto& p : m.Pieces) {
            move(p.Begin);
            move(p.End);
        }
        kept.push_back(std::move(m));
    }
    variables_ = std::move(kept);
    filledLater_.assign(variables_.size(), false);
    byNameValid_ = false;
}

void TLText::fillLater(const std::vector<std::pair<size_t, std::string_view>>& fills) {
    if (fills.empty())
        return;
    const size_t editCount = pending_.size();
    const size_t poolSize = pendingValues_.size();
    const TRtfCodePage* page = codePage();
    std::int64_t grown = 0;
    for (const auto& [index, value] : fills)
        grown += markerEdits(variables_[index], value, 0, pending_, pendingValues_, page);
    if (!fits(textLength_ + pendingGrowth_ + grown)) {
        pending_.resize(editCount);
        pendingValues_.resize(poolSize);
        return;
    }
    pendingGrowth_ += grown;
    for (const auto& fill : fills)
        filledLater_[fill.first] = true;
    ++revision_;
    endWalk();
}

std::int64_t TLText::markerEditsAt(const TRtfMarker& marker, size_t valueAt, size_t valueLength,
                                   std::int64_t shift, std::vector<Edit>& edits) {
    std::int64_t growth = 0;
    for (size_t i = 0; i < marker.Pieces.size(); ++i) {
        const auto& p = marker.Pieces[i];
        const int start = static_cast<int>(static_cast<std::int64_t>(p.Begin) + shift);
        const int length = static_cast<int>(p.End - p.Begin);
        // Behind a control word without its delimiter the space before the value (or alone,
        // for a removed character) ends the word, so that the text behind does not join it.
        const size_t space = p.AfterWord ? 1 : 0;
        if (i == 0)
            edits.push_back({start, length, valueAt - space, valueLength + space});
        else
            edits.push_back({start, length, 0, space});
        growth += static_cast<std::int64_t>(edits.back().ValueLength) - length;
    }
    return growth;
}

const TRtfCodePage* TLText::codePage() const {
    const int page = RtfFallbackCodePage({block_.get(), static_cast<size_t>(textLength_)});
    return page > 0 ? TRtfCodePage::ForNumber(page) : nullptr;
}

std::int64_t TLText::markerEdits(const TRtfMarker& marker, std::string_view utf8Value,
                                 std::int64_t shift, std::vector<Edit>& edits, std::string& pool,
                                 const TRtfCodePage* codePage) {
    // The pool starts with the space that stands in for a character behind a control word;
    // every value follows a space of its own.
    if (pool.empty())
        pool = " ";
    pool += ' ';
    const size_t at = pool.size();
    pool += EscapeRtfUtf8(utf8Value, marker.Uc, codePage);
    return markerEditsAt(marker, at, pool.size() - at, shift, edits);
}

void TLText::putUtf8(const std::string& name, std::string_view utf8Value) {
    // The walk's replacements go in first: the walk ends here.
    if (pendingWalk_)
        settle();
    const auto& all = variables();
    if (!byNameValid_) {
        byName_.clear();
        for (size_t i = 0; i < all.size(); ++i)
            byName_[UpperCaseGerman(all[i].Name)].push_back(i);
        byNameValid_ = true;
    }
    const auto found = byName_.find(UpperCaseGerman(name));
    if (found == byName_.end())
        return;
    std::vector<std::pair<size_t, std::string_view>> fills;
    for (const size_t i : found->second)
        if (!filledLater_[i])
            fills.emplace_back(i, utf8Value);
    fillLater(fills);
}

void TLText::PutUnicodeByName(const std::string& utf8Name, const QString& value) {
    if (pendingWalk_)
        settle();
    const QString upperName = QString::fromUtf8(utf8Name).toUpper();
    const std::string utf8Value = value.toStdString();
    const auto& all = variables();
    std::vector<std::pair<size_t, std::string_view>> fills;
    for (size_t i = 0; i < all.size(); ++i)
        if (!filledLater_[i] && QString::fromUtf8(all[i].Utf8Name).toUpper() == upperName)
            fills.emplace_back(i, utf8Value);
    fillLater(fills);
}

std::vector<std::string> TLText::UnfilledMarkersUtf8() {
    settle();
    std::vector<std::string> names;
    std::unordered_map<std::string, bool> seen;
    for (const auto& m : variables())
        if (seen.try_emplace(QString::fromUtf8(m.Utf8Name).toUpper().toStdString(), true).second)
            names.push_back(m.Utf8Name);
    return names;
}

void TLText::PutString(const std::string& name, const std::string& value) {
    putUtf8(name, AnsiToUtf8(value));
}

void TLText::PutUnicode(const std::string& name, const QString& value) {
    putUtf8(name, value.toStdString());
}

void TLText::putStringsUtf8(const std::map<std::string, std::string>& utf8Values) {
    if (pendingWalk_)
        settle();
    // The first name of each spelling wins, as with PutString in the map's order.
    std::unordered_map<std::string, const std::string*> values;
    for (const auto& [name, value] : utf8Values)
        values.try_emplace(UpperCaseGerman(name), &value);
    const auto& all = variables();
    std::vector<std::pair<size_t, std::string_view>> fills;
    for (size_t i = 0; i < all.size(); ++i) {
        if (filledLater_[i])
            continue;
        const auto found = values.find(UpperCaseGerman(all[i].Name));
        if (found != values.end())
            fills.emplace_back(i, *found->second);
    }
    fillLater(fills);
}

void TLText::PutStrings(const std::map<std::string, std::string>& values) {
    std::map<std::string, std::string> utf8;
    for (const auto& [name, value] : values)
        utf8.emplace(name, AnsiToUtf8(value));
    putStringsUtf8(utf8);
}

void TLText::PutStringsUnicode(const std::map<std::string, QString>& values) {
    std::map<std::string, std::string> utf8;
    for (const auto& [name, value] : values)
        utf8.emplace(name, value.toStdString());
    putStringsUtf8(utf8);
}

std::vector<std::string> TLText::UnfilledMarkers() {
    settle();
    std::vector<std::string> names;
    std::unordered_map<std::string, bool> seen;
    for (const auto& m : variables())
        if (seen.try_emplace(UpperCaseGerman(m.Name), true).second)
            names.push_back(m.Name);
    return names;
}

void TLText::endWalk() {
    variablePos_ = -1;
    walking_ = false;
    onVariable_ = false;
    walkMarkers_.clear();
    walkNext_ = 0;
    walkShift_ = 0;
}

void TLText::changed() {
    ++revision_;
    endWalk();
    variablesValid_ = false;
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
        walkMarkers_ = variables();
        walkNext_ = 0;
        walkShift_ = 0;
    }
    onVariable_ = false;
    variablePos_ = -1;
    if (walkNext_ >= walkMarkers_.size()) {
        endWalk();
        return {};
    }
    const TRtfMarker& m = walkMarkers_[walkNext_++];
    variablePos_ =
        static_cast<int>(static_cast<std::int64_t>(m.Start) + walkShift_ + pendingGrowth_);
    onVariable_ = true;
    return UpperCaseGerman(m.Name);
}

void TLText::ReplaceVariable(const std::string& value) {
    replaceVariableUtf8(AnsiToUtf8(value));
}

void TLText::ReplaceVariableUnicode(const QString& value) {
    replaceVariableUtf8(value.toStdString());
}

void TLText::replaceVariableUtf8(std::string_view utf8Value) {
    // Only the marker the walk stands on: not after the walk ended, nor twice.
    if (!Variant().TextVariableWalk || !onVariable_)
        return;
    const size_t editCount = pending_.size();
    const size_t poolSize = pendingValues_.size();
    const std::int64_t grown = markerEdits(walkMarkers_[walkNext_ - 1], utf8Value, walkShift_,
                                           pending_, pendingValues_, codePage());
    if (!fits(textLength_ + pendingGrowth_ + grown)) {
        pending_.resize(editCount);
        pendingValues_.resize(poolSize);
        return;
    }
    pendingGrowth_ += grown;
    pendingWalk_ = true;
    ++revision_;
    // The walk goes on behind the value, so a value is never walked into.
    onVariable_ = false;
}
