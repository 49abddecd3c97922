#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace talvodesk {

/// A cell's text in 16 bytes: up to seven characters in place, a longer one on the heap. A long practice holds
/// hundreds of thousands of cells, nearly all showing a short number.
class CellText {
public:
    CellText() = default;
    /// Implicit, as a string is: cells are assigned any text.
    CellText(std::u16string_view text) { assign(text); }
    CellText(const CellText& other) : CellText(other.view()) {}
    CellText(CellText&& other) noexcept;
    CellText& operator=(const CellText& other);
    CellText& operator=(CellText&& other) noexcept;
    CellText& operator=(std::u16string_view text);
    ~CellText() { clear(); }

    void assign(std::u16string_view text);
    void assign(std::size_t count, char16_t character);
    CellText& operator+=(char16_t character);
    void clear();

    std::u16string_view view() const { return {data(), size()}; }
    operator std::u16string_view() const { return view(); }
    bool empty() const { return size() == 0; }
    std::size_t size() const { return m_heap ? longText().size : m_shortSize; }
    const char16_t* data() const { return m_heap ? longText().chars : m_short; }
    const char16_t* begin() const { return data(); }
    const char16_t* end() const { return data() + size(); }
    char16_t back() const { return view().back(); }
    bool starts_with(std::u16string_view prefix) const { return view().starts_with(prefix); }

    friend bool operator==(const CellText& a, const CellText& b) { return a.view() == b.view(); }
    friend bool operator==(const CellText& a, std::u16string_view b) { return a.view() == b; }

private:
    static constexpr std::size_t kShort = 7;

    /// Where a longer text lies, kept in the bytes of the short one.
    struct Long {
        char16_t* chars;
        std::uint32_t size;
    };
    Long longText() const
    {
        Long text{};
        std::memcpy(&text.chars, m_short, sizeof text.chars);
        std::memcpy(&text.size, sizeBytes(), sizeof text.size);
        return text;
    }
    void setLongText(const Long& text);
    /// Makes this text `size` characters long, written by `fill`.
    template <typename Fill> void place(std::size_t size, Fill fill);
    /// The size of a longer text follows its address.
    const unsigned char* sizeBytes() const
    {
        return reinterpret_cast<const unsigned char*>(m_short) + sizeof(char16_t*);
    }
    unsigned char* sizeBytes() { return reinterpret_cast<unsigned char*>(m_short) + sizeof(char16_t*); }

    alignas(char16_t*) char16_t m_short[kShort] = {};
    std::uint8_t m_shortSize = 0;
    bool m_heap = false;
};
static_assert(sizeof(CellText) == 16);

} // namespace talvodesk
