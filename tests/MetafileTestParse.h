#pragma once
// Reading back what the DIB and metafile writers produce, for the tests.
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

inline std::uint16_t Word(const std::vector<std::uint8_t>& b, size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
inline std::uint32_t DWord(const std::vector<std::uint8_t>& b, size_t at) {
    return Word(b, at) | (static_cast<std::uint32_t>(Word(b, at + 2)) << 16);
}

struct WmfRecord {
    std::uint32_t SizeWords;
    std::uint16_t Function;
    std::vector<std::uint8_t> Params; // everything behind the function word
};

struct Wmf {
    std::uint16_t Type, HeaderSize, Version;
    std::uint32_t SizeWords;
    std::uint16_t Objects;
    std::uint32_t MaxRecord;
    std::uint16_t Unused;
    std::vector<WmfRecord> Records;
};

// Splits a memory metafile into its header and records; none when the sizes do not add up.
inline std::optional<Wmf> ParseWmf(const std::vector<std::uint8_t>& b) {
    if (b.size() < 18 || b.size() % 2)
        return std::nullopt;
    Wmf w{Word(b, 0),  Word(b, 2),   Word(b, 4),  DWord(b, 6),
          Word(b, 10), DWord(b, 12), Word(b, 16), {}};
    size_t at = 18;
    while (at < b.size()) {
        if (at + 6 > b.size())
            return std::nullopt;
        const std::uint32_t size = DWord(b, at);
        if (size < 3 || at + 2 * static_cast<size_t>(size) > b.size())
            return std::nullopt;
        WmfRecord r{size, Word(b, at + 4), {}};
        r.Params.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 6),
                        b.begin() + static_cast<std::ptrdiff_t>(at + 2 * size));
        w.Records.push_back(std::move(r));
        at += 2 * static_cast<size_t>(size);
    }
    return w;
}

// Upper-case hexadecimal pairs back to bytes; none for anything else.
inline std::optional<std::vector<std::uint8_t>> HexToBytes(std::string_view hex) {
    if (hex.size() % 2)
        return std::nullopt;
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::vector<std::uint8_t> out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]);
        const int lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

// A DIB (header, colour table, pixels) read by Qt's own BMP reader, as an independent check.
inline QImage DibToImage(const std::vector<std::uint8_t>& dib) {
    const std::uint32_t headerSize = DWord(dib, 0);
    const std::uint32_t colours = DWord(dib, 32);
    const std::uint32_t offset = 14 + headerSize + 4 * colours;
    const auto total = static_cast<std::uint32_t>(14 + dib.size());
    QByteArray file;
    file.append("BM");
    // File size, two reserved words, offset of the pixels.
    for (const std::uint32_t v : {total, 0u, offset})
        for (int i = 0; i < 4; ++i)
            file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    return QImage::fromData(file, "BMP");
}
