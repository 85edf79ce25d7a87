#include "DbfReader.h"

#include "ByteOrder.h"
#include "ByteSource.h"
#include "DbfCodePage.h"
#include "DbfMemo.h"
#include "SysUtils.h"
#include "TextRecoder.h"
#include "ValueText.h"

#include <algorithm>
#include <cstring>

namespace {

double bitsToDouble(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
const unsigned char* bytes(const char* p) {
    return reinterpret_cast<const unsigned char*>(p);
}

[[noreturn]] void damaged(const std::string& why) {
    throw EDamagedTable("The dBASE table is damaged: " + why + ".");
}

std::string hexByte(unsigned char b) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

bool knownVersion(unsigned char v) {
    switch (v) {
    case 0x03: // dBASE III, IV, 5, FoxPro without memo
    case 0x04: // dBASE 7
    case 0x05: // dBASE 5
    case 0x30: // Visual FoxPro
    case 0x31: // Visual FoxPro with autoincrement
    case 0x32: // Visual FoxPro with varchar/varbinary
    case 0x43: // dBASE IV SQL table
    case 0x63: // dBASE IV SQL system table
    case 0x83: // dBASE III with memo
    case 0x8B: // dBASE IV with memo
    case 0x8C: // dBASE 7 with memo
    case 0x8E: // dBASE IV with SQL table
    case 0xCB: // dBASE IV SQL table with memo
    case 0xE5: // Clipper SIX with SMT memo (read without memos)
    case 0xF5: // FoxPro 2 with memo
    case 0xFB: // FoxBASE
        return true;
    default:
        return false;
    }
}

// What a field's type letter means in this dialect.
struct FieldKind {
    TDbfReader::Kind kind = TDbfReader::Kind::Empty;
    TFieldType type = TFieldType::ftUnknown;
    std::uint32_t length = 0; // the length a fixed-size type must have, else 0
    bool memoPointer = false; // a block number of 4 (binary) or 10 (digits) bytes
};

FieldKind fieldKind(char letter, std::uint32_t length, bool visualFoxPro, bool level7) {
    using K = TDbfReader::Kind;
    using T = TFieldType;
    switch (letter) {
    case 'C':
        return {K::Text, T::ftString};
    case 'V': // Visual FoxPro varchar; a plain text elsewhere
        return {visualFoxPro ? K::VarText : K::Text, T::ftString};
    case 'D':
        return {K::Date, T::ftDate, 8};
    case 'N':
    case 'F':
        return {K::Decimal, T::ftFloat};
    case 'L':
        return {K::Logical, T::ftBoolean, 1};
    case 'M':
        return {K::Memo, T::ftMemo, 0, true};
    case 'B': // Visual FoxPro double; a binary memo in dBASE IV and later
        if (visualFoxPro || length == 8)
            return {K::DoubleLE, T::ftFloat, 8};
        return {K::BinaryMemo, T::ftBlob, 0, true};
    case 'W':
        return {K::BinaryMemo, T::ftBlob, 0, true};
    case 'G':
    case 'P':
        return {K::Empty, T::ftGraphic};
    case 'Q':
        return {K::VarBytes, T::ftBytes};
    case 'I': // little-endian in Visual FoxPro, sortable big-endian in dBASE 7
        return {level7 ? K::IntegerBE : K::IntegerLE, T::ftInteger, 4};
    case '+':
        return {level7 ? K::IntegerBE : K::IntegerLE, T::ftAutoInc, 4};
    case 'O':
        return {K::DoubleBE, T::ftFloat, 8};
    case 'Y':
        return {K::Currency, T::ftCurrency, 8};
    case 'T':
        return {K::DateTimeVfp, T::ftDateTime, 8};
    case '@':
        return {K::TimestampBE, T::ftDateTime, 8};
    default: // _NullFlags, or a type of some other dialect: listed, but without a value
        return {};
    }
}

} // namespace

TDbfReader::TDbfReader(std::unique_ptr<TByteSource> table, const TSiblingOpener& siblings,
                       const TReadOptions& options)
    : file_(std::move(table)), salvage_(options.Salvage) {
    readHeader(siblings, options);
}

TDbfReader::~TDbfReader() = default;

std::string TDbfReader::CodePage() const {
    return recoder_->CodePage();
}

std::uint64_t TDbfReader::AnsiReplaced() const {
    return ansi_->Replaced();
}

void TDbfReader::readHeader(const TSiblingOpener& siblings, const TReadOptions& options) {
    const std::string& codePage = options.CodePage;
    unsigned char head[32];
    if (!file_->ReadAt(0, head, sizeof head))
        throw EDatabaseError("Not a dBASE table: the file is too short.");
    version_ = head[0];
    if (!knownVersion(version_))
        throw EDatabaseError("Not a dBASE table (version byte " + hexByte(version_) + ").");
    visualFoxPro_ = version_ >= 0x30 && version_ <= 0x32;
    level7_ = (version_ & 0x07) == 4;
    recordCount_ = LoadLe32(head + 4);
    headerLength_ = LoadLe16(head + 8);
    recordLength_ = LoadLe16(head + 10);
    // dBASE IV and later mark encrypted tables here; FoxPro keeps the byte reserved.
    const bool foxPro = visualFoxPro_ || version_ == 0xF5 || version_ == 0xFB;
    if (!foxPro && head[15] != 0)
        throw EDatabaseError("The table is encrypted (password protected) and cannot be read.");

    const std::uint32_t descStart = level7_ ? 68 : 32;
    const std::uint32_t descSize = level7_ ? 48 : 32;
    const std::uint32_t nameSize = level7_ ? 32 : 11;
    if (headerLength_ < descStart + descSize)
        damaged("the header length " + std::to_string(headerLength_) +
                " leaves no room for fields");
    if (headerLength_ > file_->Size())
        damaged("the header is longer than the file");
    if (recordLength_ < 2)
        damaged("the record length is " + std::to_string(recordLength_));

    std::vector<unsigned char> header(headerLength_);
    if (!file_->ReadAt(0, header.data(), header.size()))
        damaged("the header cannot be read");

    chooseCodePage(siblings, head[29], codePage);

    struct Raw {
        std::string name;
        char type;
        std::uint32_t length;
        unsigned char flags;
    };
    std::vector<Raw> raws;
    std::uint32_t pos = descStart;
    for (; pos + descSize <= headerLength_ && header[pos] != 0x0D; pos += descSize) {
        const unsigned char* d = header.data() + pos;
        Raw r;
        size_t nameLen = 0;
        while (nameLen < nameSize && d[nameLen] != 0)
            ++nameLen;
        while (nameLen > 0 && d[nameLen - 1] == ' ')
            --nameLen;
        recoder_->Assign(r.name, reinterpret_cast<const char*>(d), nameLen);
        r.type = static_cast<char>(d[nameSize]);
        r.length = d[level7_ ? 33 : 16];
        const unsigned decimals = d[level7_ ? 34 : 17];
        // FoxPro and Clipper keep the high byte of long text fields in the decimal count.
        if (r.type == 'C' && !level7_)
            r.length += decimals * 256;
        r.flags = visualFoxPro_ ? d[18] : 0;
        raws.push_back(std::move(r));
    }
    if (pos >= headerLength_ || header[pos] != 0x0D)
        damaged("the field list has no end mark inside the header");
    if (raws.empty())
        damaged("it has no fields");

    std::uint32_t offset = 1; // after the deletion flag
    for (const Raw& r : raws) {
        Field f;
        f.offset = offset;
        f.length = r.length;
        if (r.length == 0 || offset + r.length > recordLength_)
            damaged("field \"" + r.name + "\" lies outside the record");
        offset += r.length;

        const FieldKind k = fieldKind(r.type, r.length, visualFoxPro_, level7_);
        f.kind = k.kind;
        if (r.type == '0' && visualFoxPro_ && (r.flags & 0x01) && nullFlagsOffset_ < 0) {
            nullFlagsOffset_ = f.offset;
            nullFlagsLength_ = f.length;
        }
        const bool badLength =
            k.length != 0 ? r.length != k.length : k.memoPointer && r.length != 4 && r.length != 10;
        if (badLength)
            damaged("field \"" + r.name + "\" of type " + r.type + " has length " +
                    std::to_string(r.length));
        fields_.push_back(f);
        // Visual FoxPro's system columns (_NullFlags) are not fields of the table.
        if (!(r.flags & 0x01)) {
            TFieldDef def;
            def.Name = r.name;
            def.DataType = k.type;
            def.Size = static_cast<int>(r.length);
            defs_.push_back(def);
        }
    }

    // Visual FoxPro numbers the null-flag bits over the nullable and variable-length fields:
    // a varchar's length bit first, then its null bit.
    if (nullFlagsOffset_ >= 0) {
        int bit = 0;
        const int bits = static_cast<int>(nullFlagsLength_ * 8);
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (raws[i].flags & 0x01)
                continue;
            if (raws[i].type == 'V' || raws[i].type == 'Q')
                fields_[i].varBit = bit < bits ? bit++ : -1;
            if (raws[i].flags & 0x02)
                fields_[i].nullBit = bit < bits ? bit++ : -1;
        }
    }
    // Only the visible fields stay, in step with defs_.
    std::vector<Field> visible;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (!(raws[i].flags & 0x01))
            visible.push_back(fields_[i]);
    fields_ = std::move(visible);
    if (defs_.empty())
        damaged("it has no fields");

    const std::uint64_t space = file_->Size() - headerLength_;
    if (salvage_ && recordCount_ > space / recordLength_) {
        // The records the file still holds whole; the rest is lost.
        lost_ = recordCount_ - space / recordLength_;
        firstLost_ = space / recordLength_ + 1;
        recordCount_ = space / recordLength_;
    }
    if (recordCount_ > space / recordLength_)
        damaged("the header counts " + std::to_string(recordCount_) + " records of " +
                std::to_string(recordLength_) + " bytes, the file holds " +
                std::to_string(space / recordLength_));

    held_.resize(recordLength_);
    // Large blocks: a read per block costs next to nothing beside the export of its records.
    constexpr std::uint64_t kBlockBytes = std::uint64_t{1} << 20;
    chunkRecords_ = std::clamp<std::uint64_t>(kBlockBytes / recordLength_, 1,
                                              std::max<std::uint64_t>(recordCount_, 1));
    buffer_.resize(chunkRecords_ * recordLength_);
    openMemo(siblings, options.Table);
    lookForDosBytes();
    // The reading starts afresh at First: what was looked at here is read again then, as the
    // file is by then.
    bufferCount_ = 0;
}

void TDbfReader::chooseCodePage(const TSiblingOpener& siblings, unsigned char languageDriver,
                                const std::string& forced) {
    std::string name = forced;
    bool marked = !forced.empty();
    if (!name.empty()) {
    } else if (auto cpg = siblings(".cpg")) {
        char text[64] = {};
        const auto n = static_cast<size_t>(std::min<std::uint64_t>(cpg->Size(), sizeof text));
        std::string said;
        if (cpg->ReadAt(0, text, n))
            said = std::string(text, n);
        name = CpgCodePage(said);
        if (!TTextRecoder::Supports(name)) {
            // A name we cannot convert from: the language-driver byte decides, and the user is
            // told.
            std::string shown;
            for (const char c : said)
                if (static_cast<unsigned char>(c) >= ' ' && static_cast<unsigned char>(c) < 0x7F)
                    shown += c;
            if (!shown.empty())
                codePageWarning_ = "its .cpg file names the code page \"" + shown +
                                   "\", which cannot be read here";
            name.clear();
        }
    }
    if (name.empty() && languageDriver != 0) {
        name = CodePageName(LanguageDriverCodePage(languageDriver));
        if (!TTextRecoder::Supports(name)) {
            const std::string what =
                "its language-driver byte " + hexByte(languageDriver) +
                (name.empty() ? " names no code page known here"
                              : " names the code page " + name + ", which cannot be read here");
            codePageWarning_ += (codePageWarning_.empty() ? "" : "; ") + what;
            name.clear();
        } else {
            marked = true;
        }
    } else if (!name.empty()) {
        marked = true;
    }
    if (!codePageWarning_.empty())
        codePageWarning_ = "The table's code page is unknown: " + codePageWarning_ +
                           ". Its texts are read as code page 1252.";
    unmarked_ = !marked && codePageWarning_.empty();
    recoder_ = std::make_unique<TTextRecoder>(name, TTextForm::Unicode);
    ansi_ = std::make_unique<TTextRecoder>(name, TTextForm::Ansi);
}

void TDbfReader::lookForDosBytes() {
    // A table without a code-page mark whose texts hold bytes code page 1252 leaves undefined
    // was most likely written by a DOS program (0x81 is "ü" in code page 850): worth a hint.
    // The first records tell.
    if (!unmarked_)
        return;
    constexpr std::uint64_t kLooked = 2000;
    for (std::uint64_t i = 0; i < std::min(recordCount_, kLooked) && !dosBytes_; ++i) {
        const char* r = recordAt(i);
        for (const Field& f : fields_) {
            if (f.kind != Kind::Text && f.kind != Kind::VarText)
                continue;
            for (std::uint32_t k = 0; k < f.length; ++k) {
                const auto b = static_cast<unsigned char>(r[f.offset + k]);
                if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
                    dosBytes_ = true;
                    break;
                }
            }
        }
    }
}

void TDbfReader::openMemo(const TSiblingOpener& siblings, const FilePath& table) {
    const bool needed = std::any_of(fields_.begin(), fields_.end(), [](const Field& f) {
        return f.kind == Kind::Memo || f.kind == Kind::BinaryMemo;
    });
    if (!needed)
        return;
    const bool foxPro = visualFoxPro_ || version_ == 0xF5 || version_ == 0xFB;
    const TMemoFormat dbt = version_ == 0x83 ? TMemoFormat::DBase3 : TMemoFormat::DBase4;
    // The memo file each dialect writes, then the other one.
    const char* first = foxPro ? ".fpt" : ".dbt";
    const char* second = foxPro ? ".dbt" : ".fpt";
    std::string extension = first;
    FilePath memoFile;
    for (const char* ext : {first, second}) {
        if (auto f = siblings(ext)) {
            memoFile = f->Name();
            memo_ = std::make_unique<TDbfMemo>(
                std::move(f), std::string(ext) == ".fpt" ? TMemoFormat::FoxPro : dbt);
            extension = ext;
            break;
        }
    }
    if (memoFile.empty())
        memoFile = table.empty() ? FilePath(extension) : ChangeFileExt(table, extension);
    checkMemos(memoFile);
}

bool TDbfReader::memoBlock(const Field& f, const char* p, std::uint64_t& block) {
    block = 0;
    if (f.length == 4) {
        block = LoadLe32(bytes(p));
        return true;
    }
    size_t i = 0;
    while (i < f.length && (p[i] == ' ' || p[i] == '\0'))
        ++i;
    for (; i < f.length && p[i] >= '0' && p[i] <= '9'; ++i)
        block = block * 10 + static_cast<std::uint64_t>(p[i] - '0');
    while (i < f.length && (p[i] == ' ' || p[i] == '\0'))
        ++i;
    return i == f.length;
}

void TDbfReader::checkMemos(const FilePath& memoFile) {
    // Every memo a live record refers to must be there: a missing or cut memo file would
    // otherwise give empty texts without a word.
    std::uint64_t first = 0;
    const Field* firstField = nullptr;
    for (std::uint64_t i = 0; i < recordCount_; ++i) {
        const char* r = recordAt(i);
        if (*r == '*')
            continue;
        record_ = r; // for the null flags
        for (size_t k = 0; k < fields_.size(); ++k) {
            const Field& f = fields_[k];
            if (f.kind != Kind::Memo && f.kind != Kind::BinaryMemo)
                continue;
            if (f.nullBit >= 0 && flag(f.nullBit))
                continue;
            std::uint64_t block = 0;
            if (!memoBlock(f, r + f.offset, block) || block == 0)
                continue;
            if (memo_ && memo_->Whole(block))
                continue;
            ++lostMemos_;
            if (first == 0) {
                first = i + 1;
                firstField = &f;
                firstLostMemo_ = first;
            }
        }
    }
    record_ = nullptr;
    if (lostMemos_ == 0 || salvage_)
        return;
    const std::string name = ShowPath(ExtractFileName(memoFile));
    const std::string field = defs_[static_cast<size_t>(firstField - fields_.data())].Name;
    damaged("its memo file " + name + (memo_ ? " is cut short" : " is missing") + ": record " +
            std::to_string(first) + " refers to a memo (field \"" + field + "\") that " +
            (memo_ ? "lies past its end" : "it would hold") + "; " + std::to_string(lostMemos_) +
            " memo texts cannot be read");
}

void TDbfReader::cutShort() {
    damaged("the file became shorter while it was read");
}

const char* TDbfReader::recordAt(std::uint64_t index) {
    if (const char* r = buffered(index))
        return r;
    if (record_ && record_ != held_.data()) {
        std::memcpy(held_.data(), record_, recordLength_);
        record_ = held_.data();
    }
    const std::uint64_t n = std::min(chunkRecords_, recordCount_ - index);
    bufferCount_ = 0;
    const std::size_t got = file_->ReadUpTo(headerLength_ + index * recordLength_, buffer_.data(),
                                            static_cast<std::size_t>(n * recordLength_));
    // Cut short by someone else since it was opened: the whole records before the cut still read
    // as they were written, the first one no longer whole fails.
    bufferFirst_ = index;
    bufferCount_ = got / recordLength_;
    if (bufferCount_ == 0)
        cutShort();
    return buffer_.data();
}

bool TDbfReader::seekLive(std::uint64_t from) {
    for (std::uint64_t i = from; i < recordCount_; ++i) {
        const char* r = recordAt(i);
        const bool firstLook = i >= scanned_;
        scanned_ = std::max(scanned_, i + 1);
        if (*r != '*') {
            record_ = r;
            current_ = i;
            return true;
        }
        if (firstLook)
            ++deletedSkipped_;
    }
    return false;
}

bool TDbfReader::First() {
    record_ = nullptr;
    scanned_ = 0;
    deletedSkipped_ = 0;
    return seekLive(0);
}

bool TDbfReader::Next() {
    if (!record_)
        return false;
    const std::uint64_t next = current_ + 1;
    // Mostly the next record is live, in the buffer and looked at for the first time.
    if (next >= scanned_) {
        const char* r = buffered(next);
        if (r && *r != '*') {
            scanned_ = next + 1;
            record_ = r;
            current_ = next;
            return true;
        }
    }
    return seekLive(next);
}

bool TDbfReader::flag(int bit) const {
    const auto byte = static_cast<std::uint32_t>(bit / 8);
    return (static_cast<unsigned char>(record_[nullFlagsOffset_ + byte]) >> (bit % 8)) & 1;
}

void TDbfReader::memoText(const Field& f, const char* p, TTextRecoder* text, std::string& out) {
    std::uint64_t block = 0;
    if (!memo_ || !memoBlock(f, p, block))
        return;
    if (!text) {
        memo_->Read(block, out);
        return;
    }
    scratch_.clear();
    if (memo_->Read(block, scratch_))
        text->Append(out, scratch_.data(), scratch_.size());
}

TDirectText TDbfReader::DirectText(int index, TTextForm form) const {
    if (index < 0 || static_cast<size_t>(index) >= fields_.size())
        return {};
    const Field& f = fields_[static_cast<size_t>(index)];
    if (f.nullBit >= 0)
        return {};
    if (f.kind == Kind::Date)
        return {TDirectForm::DbfDate, f.offset, f.length};
    if (f.kind == Kind::Text && form == TTextForm::Ansi && ansi_->Identity())
        return {TDirectForm::DbfText, f.offset, f.length};
    return {};
}

void TDbfReader::FieldText(int index, std::string& out, TTextForm form) {
    out.clear();
    if (!record_ || index < 0 || static_cast<size_t>(index) >= fields_.size())
        return;
    const Field& f = fields_[static_cast<size_t>(index)];
    if (f.nullBit >= 0 && flag(f.nullBit))
        return;
    const char* p = record_ + f.offset;
    const unsigned char* u = bytes(p);
    switch (f.kind) {
    case Kind::Text: {
        recoder(form).Append(out, p, DbfTextLength(p, f.length));
        return;
    }
    case Kind::VarText:
    case Kind::VarBytes: {
        size_t n = f.length;
        if (f.varBit >= 0 && flag(f.varBit))
            n = std::min<size_t>(u[f.length - 1], f.length - 1);
        if (f.kind == Kind::VarBytes) {
            out.append(p, n);
            return;
        }
        const void* nul = std::memchr(p, 0, n);
        if (nul)
            n = static_cast<size_t>(static_cast<const char*>(nul) - p);
        recoder(form).Append(out, p, n);
        return;
    }
    case Kind::Date: {
        char text[10];
        if (DbfDateText(p, text)) // blank or not a date: no text
            out.append(text, sizeof text);
        return;
    }
    case Kind::Decimal:
        AppendDecimalText(out, p, f.length);
        return;
    case Kind::Logical:
        switch (*p) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            AppendBoolean(out, true);
            break;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            AppendBoolean(out, false);
            break;
        default:
            break; // "?" or blank: not set
        }
        return;
    case Kind::Memo:
        memoText(f, p, &recoder(form), out);
        return;
    case Kind::BinaryMemo:
        memoText(f, p, nullptr, out);
        return;
    case Kind::IntegerLE:
        AppendInteger(out, static_cast<std::int32_t>(LoadLe32(u)));
        return;
    case Kind::IntegerBE: {
        const std::uint32_t raw = LoadBe32(u);
        if (raw != 0)
            AppendInteger(out, static_cast<std::int32_t>(raw ^ 0x80000000u));
        return;
    }
    case Kind::DoubleLE:
        AppendFloat(out, bitsToDouble(LoadLe64(u)));
        return;
    case Kind::DoubleBE: {
        // Stored so that the bytes sort like the numbers: positives with the sign bit set,
        // negatives with every bit inverted.
        std::uint64_t raw = LoadBe64(u);
        if (raw == 0)
            return;
        raw = (raw >> 63) ? raw & ~(1ull << 63) : ~raw;
        AppendFloat(out, bitsToDouble(raw));
        return;
    }
    case Kind::Currency:
        AppendScaled(out, static_cast<std::int64_t>(LoadLe64(u)), 4);
        return;
    case Kind::DateTimeVfp: {
        const std::uint32_t day = LoadLe32(u);
        const std::uint32_t ms = LoadLe32(u + 4);
        if (day == 0)
            return;
        const size_t start = out.size();
        AppendOrdinalDate(out, OrdinalFromJulianDay(day));
        if (out.size() == start)
            return;
        out.push_back(' ');
        AppendTime(out, ms);
        if (out.size() == start + 11)
            out.resize(start); // a time past midnight: no valid value
        return;
    }
    case Kind::TimestampBE: {
        const std::uint64_t raw = LoadBe64(u);
        if (raw != 0)
            AppendTimestamp(out, bitsToDouble(raw));
        return;
    }
    case Kind::Empty:
        return;
    }
}
