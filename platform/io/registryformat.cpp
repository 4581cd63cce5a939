#include "platform/io/registryformat.h"

#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace zendrilo::regfile {

namespace {

const QString header = QStringLiteral("Windows Registry Editor Version 5.00");
constexpr qsizetype wrapColumn = 80;

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool lessName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// --- reading -------------------------------------------------------------

// The lines of a file's text, decoded a piece at a time: a large file is
// never held whole as text. A line's view lasts until the next is taken.
class LineReader {
public:
    explicit LineReader(QByteArrayView bytes)
        : data_(bytes.data()), end_(bytes.size()), done_(true) {}
    explicit LineReader(const ReadFunction& read) : read_(&read) {}

    // Finds the encoding by the byte-order mark; false when reading failed.
    bool start(TextForm::Encoding& encoding) {
        while (end_ - pos_ < 3 && fill()) {
        }
        const QByteArrayView view(data_ + pos_, end_ - pos_);
        QStringConverter::Encoding decodeAs = QStringConverter::Utf8;
        encoding = TextForm::Encoding::Utf8;
        if (view.startsWith("\xFF\xFE")) {
            decodeAs = QStringConverter::Utf16LE;
            encoding = TextForm::Encoding::Utf16LE;
            pos_ += 2;
        } else if (view.startsWith("\xFE\xFF")) {
            decodeAs = QStringConverter::Utf16BE;
            encoding = TextForm::Encoding::Utf16BE;
            pos_ += 2;
        } else if (view.startsWith("\xEF\xBB\xBF")) {
            encoding = TextForm::Encoding::Utf8WithMark;
            pos_ += 3;
        }
        unit_ = decodeAs == QStringConverter::Utf8 ? 1 : 2;
        bigEndian_ = decodeAs == QStringConverter::Utf16BE;
        decoder_ = QStringDecoder(decodeAs, QStringConverter::Flag::Stateless);
        return !failed_;
    }

    // The next line without its line end, and the CR of a CR LF end.
    QStringView next() {
        if (rest_.isEmpty() && !(pos_ == end_ && done_))
            loadPiece();
        const qsizetype end = rest_.indexOf(QLatin1Char('\n'));
        QStringView line = end < 0 ? rest_ : rest_.first(end);
        rest_ = end < 0 ? QStringView() : rest_.sliced(end + 1);
        more_ = end >= 0;
        lastHadCr_ = line.endsWith(QLatin1Char('\r'));
        if (lastHadCr_)
            line.chop(1);
        return line;
    }

    // Another line follows the last one taken.
    bool more() const { return more_; }
    bool lastHadCr() const { return lastHadCr_; }
    // The text could not be read or decoded.
    bool failed() const { return failed_; }

private:
    static constexpr qsizetype pieceSize = 64 * 1024;

    // Reads more into the buffer; false at the end or on an error.
    bool fill() {
        if (done_)
            return false;
        if (pos_ > 0) {
            std::memmove(buffer_.data(), buffer_.constData() + pos_, size_t(end_ - pos_));
            end_ -= pos_;
            pos_ = 0;
        }
        if (end_ == buffer_.size())
            buffer_.resize(std::max(pieceSize, buffer_.size() * 2));
        data_ = buffer_.constData();
        const qint64 got = (*read_)(buffer_.data() + end_, buffer_.size() - end_);
        if (got <= 0 || got > buffer_.size() - end_) {
            failed_ = got != 0;
            done_ = true;
            return false;
        }
        end_ += qsizetype(got);
        return true;
    }

    bool isLineEnd(qsizetype at) const {
        if (unit_ == 1)
            return data_[at] == '\n';
        const char high = data_[at + (bigEndian_ ? 0 : 1)];
        const char low = data_[at + (bigEndian_ ? 1 : 0)];
        return high == 0 && low == '\n';
    }

    // The length of the bytes up to the last line end within a piece's
    // length (or the first after it, for a longer line); -1 for none.
    qsizetype pieceLength() const {
        const qsizetype available = (end_ - pos_) / unit_ * unit_;
        const qsizetype window = std::min(available, pieceSize);
        for (qsizetype at = window - unit_; at >= 0; at -= unit_) {
            if (isLineEnd(pos_ + at))
                return at + unit_;
        }
        for (qsizetype at = window; at < available; at += unit_) {
            if (isLineEnd(pos_ + at))
                return at + unit_;
        }
        return -1;
    }

    // Decodes whole lines, up to a piece's worth or one longer line.
    void loadPiece() {
        while (end_ - pos_ < pieceSize && fill()) {
        }
        qsizetype length = pieceLength();
        while (length < 0 && fill())
            length = pieceLength();
        if (failed_)
            return;
        if (length < 0)
            length = end_ - pos_;
        const QByteArrayView piece(data_ + pos_, length);
        pos_ += length;
        text_.resize(decoder_.requiredSpace(piece.size()));
        const QChar* const decodedEnd = decoder_.appendToBuffer(text_.data(), piece);
        text_.resize(decodedEnd - text_.constData());
        rest_ = text_;
        // Unpaired surrogates of a UTF-16 file would not survive being
        // written back as UTF-8.
        if (decoder_.hasError() || !rest_.isValidUtf16()) {
            failed_ = true;
            rest_ = {};
        }
    }

    const ReadFunction* read_ = nullptr;
    QByteArray buffer_;
    const char* data_ = nullptr;
    qsizetype pos_ = 0;
    qsizetype end_ = 0;
    bool done_ = false;
    bool failed_ = false;
    qsizetype unit_ = 1;
    bool bigEndian_ = false;
    QStringDecoder decoder_;
    QString text_;
    QStringView rest_;
    bool more_ = true;
    bool lastHadCr_ = false;
};

char16_t asciiLower(char16_t c) {
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
}

// Names are one when their case-folded forms are. Nearly all names are
// ASCII, where folding is lowering A to Z; others are folded whole.
bool sameFolded(QStringView a, QStringView b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if ((x | y) >= 0x80)
            return a.toString().toCaseFolded() == b.toString().toCaseFolded();
        if (asciiLower(x) != asciiLower(y))
            return false;
    }
    // No character folds to nothing, so a longer name stays longer.
    return a.size() == b.size();
}

// The hash of the folded name, without a folded copy for an ASCII name.
size_t foldedHash(QStringView name, size_t seed) {
    QVarLengthArray<char16_t, 256> folded(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return qHash(QStringView(name.toString().toCaseFolded()), seed);
        folded[i] = asciiLower(c);
    }
    return qHash(QStringView(folded.constData(), folded.size()), seed);
}

// lessName, quicker for ASCII names: the same order, which sorting the
// thousands of keys of a large file needs often.
bool lessFolded(QStringView a, QStringView b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if ((x | y) >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) < 0;
        if (asciiLower(x) != asciiLower(y))
            return asciiLower(x) < asciiLower(y);
    }
    return a.size() < b.size();
}

bool hasLineBreakOrNul(QStringView name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0;
    });
}

bool validKeyName(QStringView name) {
    return !name.isEmpty() && name.size() <= maxKeyNameLength &&
           !name.contains(QLatin1Char('\\')) && !hasLineBreakOrNul(name);
}

bool validValueName(QStringView name) {
    return name.size() <= maxValueNameLength && !hasLineBreakOrNul(name);
}

QStringView trimmedRight(QStringView text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// One line being taken apart from left to right.
class Cursor {
public:
    explicit Cursor(QStringView text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    QChar peek() const { return atEnd() ? QChar() : text_.at(pos_); }
    void skipBlanks() {
        while (!atEnd() && (peek() == QLatin1Char(' ') || peek() == QLatin1Char('\t')))
            ++pos_;
    }
    bool take(QLatin1String word) {
        if (!text_.sliced(pos_).startsWith(word, Qt::CaseInsensitive))
            return false;
        pos_ += word.size();
        return true;
    }
    bool restIsBlank() {
        skipBlanks();
        return atEnd();
    }

    // A quoted text with "\\" and "\"" escapes; false when malformed. The
    // text is a view into the line, or into `unescaped` when it had escapes.
    bool quoted(QStringView& text, QString& unescaped) {
        if (peek() != QLatin1Char('"'))
            return false;
        const qsizetype begin = ++pos_;
        // Most texts have no escape: they are used where they stand.
        while (!atEnd()) {
            const QChar c = text_.at(pos_);
            if (c == QLatin1Char('"')) {
                text = text_.sliced(begin, pos_++ - begin);
                return true;
            }
            if (c == QLatin1Char('\\'))
                break;
            ++pos_;
        }
        unescaped = text_.sliced(begin, pos_ - begin).toString();
        while (!atEnd()) {
            const QChar c = text_.at(pos_++);
            if (c == QLatin1Char('"')) {
                text = unescaped;
                return true;
            }
            if (c == QLatin1Char('\\')) {
                if (atEnd())
                    return false;
                const QChar escaped = text_.at(pos_++);
                if (escaped != QLatin1Char('\\') && escaped != QLatin1Char('"'))
                    return false;
                unescaped.append(escaped);
            } else {
                unescaped.append(c);
            }
        }
        return false;
    }

    // Up to maxDigits hex digits as a number; nothing when there are none.
    std::optional<quint32> hexNumber(int maxDigits) {
        quint32 number = 0;
        int digits = 0;
        while (!atEnd() && digits < maxDigits) {
            const int digit = hexDigit(peek());
            if (digit < 0)
                break;
            number = number * 16 + quint32(digit);
            ++digits;
            ++pos_;
        }
        if (digits == 0)
            return std::nullopt;
        return number;
    }

    // Comma-separated bytes of two hex digits at most, up to the line's end,
    // put into bytes when given; false when malformed.
    bool hexBytes(QByteArray* bytes) {
        skipBlanks();
        if (atEnd())
            return true;
        if (bytes)
            bytes->reserve((text_.size() - pos_) / 3 + 1);
        for (;;) {
            skipBlanks();
            const std::optional<quint32> byte = hexNumber(2);
            if (!byte)
                return false;
            if (bytes)
                bytes->append(char(*byte));
            skipBlanks();
            if (atEnd())
                return true;
            if (peek() != QLatin1Char(','))
                return false;
            ++pos_;
        }
    }

private:
    static int hexDigit(QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    QStringView text_;
    qsizetype pos_ = 0;
};

// What one value line says. The name is a view into the line or into
// nameBuffer, so it lives as long as both.
struct ValueLine {
    QStringView name; // empty for "@"
    QString nameBuffer;
    bool deletes = false;
    RegType type = RegType::None;
    QByteArray data;
};

// Without keep, the line is only checked: its data is not made.
bool parseValueLine(QStringView line, ValueLine& result, bool keep) {
    Cursor cursor(line);
    if (cursor.peek() == QLatin1Char('@')) {
        cursor.take(QLatin1String("@"));
    } else if (!cursor.quoted(result.name, result.nameBuffer) || !validValueName(result.name)) {
        return false;
    }
    cursor.skipBlanks();
    if (!cursor.take(QLatin1String("=")))
        return false;
    cursor.skipBlanks();

    if (cursor.take(QLatin1String("-"))) {
        result.deletes = true;
        return cursor.restIsBlank();
    }
    if (cursor.peek() == QLatin1Char('"')) {
        QStringView text;
        QString unescaped;
        if (!cursor.quoted(text, unescaped) || !cursor.restIsBlank())
            return false;
        result.type = RegType::Sz;
        if (keep)
            result.data = registryStringData(text);
    } else if (cursor.take(QLatin1String("dword:"))) {
        const std::optional<quint32> number = cursor.hexNumber(8);
        if (!number || !cursor.restIsBlank())
            return false;
        result.type = RegType::Dword;
        if (keep) {
            result.data.resize(4);
            qToLittleEndian<quint32>(*number, result.data.data());
        }
    } else if (cursor.take(QLatin1String("hex"))) {
        result.type = RegType::Binary;
        if (cursor.take(QLatin1String("("))) {
            const std::optional<quint32> type = cursor.hexNumber(8);
            if (!type || !cursor.take(QLatin1String(")")))
                return false;
            result.type = RegType(*type);
        }
        if (!cursor.take(QLatin1String(":")))
            return false;
        if (!cursor.hexBytes(keep ? &result.data : nullptr))
            return false;
    } else {
        return false;
    }
    return true;
}

// The names of a section's path as views into its line; false when one is
// not a key name or the path is too deep.
bool splitKeyPath(QStringView path, QVarLengthArray<QStringView, 16>& names) {
    for (;;) {
        if (names.size() > maxDepth)
            return false;
        const qsizetype end = path.indexOf(QLatin1Char('\\'));
        const QStringView name = end < 0 ? path : path.first(end);
        if (!validKeyName(name))
            return false;
        names.append(name);
        if (end < 0)
            return true;
        path = path.sliced(end + 1);
    }
}

// Open addressing over an owner (a key) and a folded name, for keys with
// many children or values; the names themselves stay in the tree. Entries
// are looked up before they are added, so an insert never meets its own.
class NameTable {
public:
    static constexpr quint32 none = std::numeric_limits<quint32>::max();

    template <typename Same> quint32 find(size_t hash, quint32 owner, Same same) const {
        if (slots_.empty())
            return none;
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.index == none)
                return none;
            if (slot.index != removed && slot.hash == hash && slot.owner == owner &&
                same(slot.index))
                return slot.index;
        }
    }

    void insert(size_t hash, quint32 owner, quint32 index) {
        // At most half full, removed slots counted, so a probe ends soon.
        if ((filled_ + 1) * 2 > slots_.size())
            rehash();
        place(Slot{hash, owner, index});
        ++filled_;
        ++live_;
    }

    void erase(size_t hash, quint32 owner, quint32 index) {
        if (slots_.empty())
            return;
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask; slots_[at].index != none; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.index == index && slot.hash == hash && slot.owner == owner) {
                slot.index = removed;
                --live_;
                return;
            }
        }
    }

private:
    static constexpr quint32 removed = none - 1;
    struct Slot {
        size_t hash = 0;
        quint32 owner = 0;
        quint32 index = none;
    };

    void place(const Slot& entry) {
        const size_t mask = slots_.size() - 1;
        size_t at = entry.hash & mask;
        while (slots_[at].index != none)
            at = (at + 1) & mask;
        slots_[at] = entry;
    }

    void rehash() {
        size_t size = 64;
        while (size < (live_ + 1) * 4)
            size *= 2;
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
        for (const Slot& slot : old) {
            if (slot.index != none && slot.index != removed)
                place(slot);
        }
        filled_ = live_;
    }

    std::vector<Slot> slots_;
    size_t filled_ = 0; // live and removed
    size_t live_ = 0;
};

// Builds the tree of a whole file. A key's children and values are found by
// a walk while they are few, and through one table for the whole file once
// they are many, so a file of many keys or values in any order costs no more
// than sorting them once. A section that repeats the path of the one before
// finds those keys again without a lookup.
class TreeBuilder {
public:
    TreeBuilder() : seed_(QHashSeed::globalSeed()) { nodes_.emplace_back(); }

    void reserve(size_t keys) { nodes_.reserve(keys); }

    quint32 ensureKey(const QVarLengthArray<QStringView, 16>& path) {
        quint32 node = 0;
        qsizetype depth = 0;
        // The same names as the last section's lead to the same keys, as no
        // key was deleted since.
        while (depth < path.size() && depth < lastPath_.size() &&
               nodes_[lastPath_[depth]].key.name == path[depth]) {
            node = lastPath_[depth];
            ++depth;
        }
        lastPath_.resize(depth);
        for (; depth < path.size(); ++depth) {
            const QStringView name = path[depth];
            const size_t hash = childrenIndexed(node) ? foldedHash(name, seed_ ^ node) : 0;
            quint32 child = findChild(node, name, hash);
            if (child == NameTable::none) {
                child = quint32(nodes_.size());
                nodes_.emplace_back();
                nodes_.back().key.name = name.toString();
                addChild(node, child, hash);
            }
            lastPath_.append(child);
            node = child;
        }
        return node;
    }

    // What was below stays in the list, out of reach.
    void removeKey(const QVarLengthArray<QStringView, 16>& path) {
        lastPath_.clear();
        quint32 node = 0;
        for (qsizetype depth = 0; depth < path.size(); ++depth) {
            const QStringView name = path[depth];
            const size_t hash = childrenIndexed(node) ? foldedHash(name, seed_ ^ node) : 0;
            const quint32 child = findChild(node, name, hash);
            if (child == NameTable::none)
                return;
            if (depth + 1 == path.size()) {
                nodes_[child].detached = true;
                if (childrenIndexed(node))
                    children_.erase(hash, node, child);
                return;
            }
            node = child;
        }
    }

    void addComments(quint32 node, const QStringList& comments) {
        nodes_[node].key.comments += comments;
    }

    // text: the value's own lines, when it went on over several.
    void setValue(quint32 node, ValueLine& line, QStringList comments, QString text) {
        Node& at = nodes_[node];
        const size_t hash = valuesIndexed(at) ? foldedHash(line.name, seed_ ^ node) : 0;
        const quint32 found = findValue(node, line.name, hash);
        if (found != NameTable::none) {
            // The name keeps the case it was first written in; lines that
            // spell it otherwise are not kept.
            Value& value = at.key.values[found];
            value.type = line.type;
            value.data = std::move(line.data);
            value.comments += comments;
            value.text = value.name == line.name ? std::move(text) : QString();
            return;
        }
        const quint32 index = quint32(at.key.values.size());
        at.key.values.push_back({valueName(line.name), line.type, std::move(line.data),
                                 std::move(comments), std::move(text)});
        if (!at.valueGone.empty())
            at.valueGone.push_back(false);
        if (index + 1 == indexFrom) {
            // Just grown to many: the earlier values go in as well.
            for (quint32 i = 0; i <= index; ++i) {
                if (at.valueGone.empty() || !at.valueGone[i])
                    values_.insert(foldedHash(at.key.values[i].name, seed_ ^ node), node, i);
            }
        } else if (index >= indexFrom) {
            values_.insert(hash, node, index);
        }
    }

    void removeValue(quint32 node, QStringView name) {
        Node& at = nodes_[node];
        const size_t hash = valuesIndexed(at) ? foldedHash(name, seed_ ^ node) : 0;
        const quint32 found = findValue(node, name, hash);
        if (found == NameTable::none)
            return;
        if (at.valueGone.empty())
            at.valueGone.resize(at.key.values.size());
        at.valueGone[found] = true;
        if (valuesIndexed(at))
            values_.erase(hash, node, found);
    }

    // Once: the keys move into the tree.
    Key build() { return build(0); }

private:
    // From this many children or values on, a key's are found by the table.
    static constexpr quint32 indexFrom = 8;

    struct Node {
        Key key;                       // its subkeys come at the end
        std::vector<quint32> children; // with the deleted ones
        std::vector<bool> valueGone;   // empty until a value is deleted
        bool detached = false;
    };

    bool childrenIndexed(quint32 node) const { return nodes_[node].children.size() >= indexFrom; }
    static bool valuesIndexed(const Node& node) { return node.key.values.size() >= indexFrom; }

    quint32 findChild(quint32 node, QStringView name, size_t hash) const {
        const std::vector<quint32>& children = nodes_[node].children;
        if (children.size() >= indexFrom) {
            return children_.find(hash, node, [&](quint32 child) {
                return sameFolded(nodes_[child].key.name, name);
            });
        }
        for (const quint32 child : children) {
            if (!nodes_[child].detached && sameFolded(nodes_[child].key.name, name))
                return child;
        }
        return NameTable::none;
    }

    void addChild(quint32 node, quint32 child, size_t hash) {
        std::vector<quint32>& children = nodes_[node].children;
        children.push_back(child);
        if (children.size() == indexFrom) {
            // Just grown to many: the earlier children go in as well.
            for (const quint32 earlier : children) {
                if (!nodes_[earlier].detached)
                    children_.insert(foldedHash(nodes_[earlier].key.name, seed_ ^ node), node,
                                     earlier);
            }
        } else if (children.size() > indexFrom) {
            children_.insert(hash, node, child);
        }
    }

    quint32 findValue(quint32 node, QStringView name, size_t hash) const {
        const Node& at = nodes_[node];
        if (valuesIndexed(at)) {
            return values_.find(hash, node, [&](quint32 index) {
                return sameFolded(at.key.values[index].name, name);
            });
        }
        for (quint32 i = 0; i < at.key.values.size(); ++i) {
            if ((at.valueGone.empty() || !at.valueGone[i]) &&
                sameFolded(at.key.values[i].name, name))
                return i;
        }
        return NameTable::none;
    }

    // Value names repeat from key to key: the same text shares one string.
    QString valueName(QStringView name) {
        if (name.isEmpty())
            return {};
        if (lastValueName_ != name)
            lastValueName_ = name.toString();
        return lastValueName_;
    }

    Key build(quint32 node) {
        Node& from = nodes_[node];
        Key key = std::move(from.key);
        if (!from.valueGone.empty()) {
            size_t kept = 0;
            for (size_t i = 0; i < key.values.size(); ++i) {
                if (from.valueGone[i])
                    continue;
                if (kept != i)
                    key.values[kept] = std::move(key.values[i]);
                ++kept;
            }
            key.values.resize(kept);
        }
        std::vector<SortEntry> children;
        children.reserve(from.children.size());
        for (const quint32 child : from.children) {
            if (!nodes_[child].detached)
                children.push_back(sortEntry(child));
        }
        from.children = {};
        // A file the program wrote has them in order already.
        const auto less = [this](const SortEntry& a, const SortEntry& b) { return before(a, b); };
        if (!std::is_sorted(children.begin(), children.end(), less))
            std::sort(children.begin(), children.end(), less);
        key.subkeys.reserve(children.size());
        for (const SortEntry& child : children)
            key.subkeys.push_back(build(child.node));
        return key;
    }

    // A key's name for sorting, its start lowered in place: comparing the
    // names where they lie would miss the cache for each of many keys.
    struct SortEntry {
        char start[16];
        quint8 ascii; // how many leading characters start holds
        bool whole;   // all of the name
        quint32 node;
    };

    SortEntry sortEntry(quint32 node) const {
        const QString& name = nodes_[node].key.name;
        SortEntry entry{{}, 0, false, node};
        const qsizetype size = std::min<qsizetype>(name.size(), sizeof entry.start);
        while (entry.ascii < size && name[entry.ascii].unicode() < 0x80) {
            entry.start[entry.ascii] = char(asciiLower(name[entry.ascii].unicode()));
            ++entry.ascii;
        }
        entry.whole = entry.ascii == name.size();
        return entry;
    }

    // lessName, decided by the names' starts where they can.
    bool before(const SortEntry& a, const SortEntry& b) const {
        const int order = std::memcmp(a.start, b.start, std::min(a.ascii, b.ascii));
        if (order != 0)
            return order < 0;
        if (a.whole && b.whole)
            return a.ascii < b.ascii;
        return lessFolded(nodes_[a.node].key.name, nodes_[b.node].key.name);
    }

    std::vector<Node> nodes_;
    size_t seed_;
    NameTable children_;
    NameTable values_;
    QVarLengthArray<quint32, 16> lastPath_; // the keys of the last section's path
    QString lastValueName_;
};

// --- writing -------------------------------------------------------------

QString quote(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    out.append(QLatin1Char('"'));
    return out;
}

// REG_SZ data that reads back unchanged from a quoted text: one NUL at its
// end and nowhere else, no line break, and valid UTF-16.
std::optional<QString> plainString(const QByteArray& data) {
    if (data.size() < 2 || data.size() % 2 != 0 || !data.endsWith(QByteArray(2, '\0')))
        return std::nullopt;
    const QString text = registryStringText(data);
    if (registryStringData(text) != data || hasLineBreakOrNul(text))
        return std::nullopt;
    // Unpaired surrogates would not survive UTF-8.
    if (QString::fromUtf8(text.toUtf8()) != text)
        return std::nullopt;
    return text;
}

void writeComments(QString& out, const QStringList& comments) {
    for (const QString& comment : comments)
        out.append(comment).append(QLatin1Char('\n'));
}

void writeHex(QString& out, const QString& prefix, const QByteArray& data) {
    static const char digits[] = "0123456789abcdef";
    QString line = prefix;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const bool last = i + 1 == data.size();
        // Leave room for the "\" that continues a wrapped line.
        if (line.size() + (last ? 2 : 3) > wrapColumn - 1 && line.size() > 2 && line != prefix) {
            out.append(line).append(QLatin1String("\\\n"));
            line = QStringLiteral("  ");
        }
        const auto byte = uchar(data.at(i));
        line.append(QLatin1Char(digits[byte >> 4])).append(QLatin1Char(digits[byte & 15]));
        if (!last)
            line.append(QLatin1Char(','));
    }
    out.append(line).append(QLatin1Char('\n'));
}

void writeValue(QString& out, const Value& value) {
    writeComments(out, value.comments);
    if (!value.text.isEmpty()) {
        out.append(value.text).append(QLatin1Char('\n'));
        return;
    }
    const QString name = value.name.isEmpty() ? QStringLiteral("@") : quote(value.name);
    if (value.type == RegType::Sz) {
        if (const std::optional<QString> text = plainString(value.data)) {
            out.append(name)
                .append(QLatin1Char('='))
                .append(quote(*text))
                .append(QLatin1Char('\n'));
            return;
        }
    }
    if (value.type == RegType::Dword && value.data.size() == 4) {
        const quint32 number = qFromLittleEndian<quint32>(value.data.constData());
        out.append(name)
            .append(QLatin1String("=dword:"))
            .append(QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0')))
            .append(QLatin1Char('\n'));
        return;
    }
    QString prefix = name + QLatin1String("=hex");
    if (value.type != RegType::Binary)
        prefix += QStringLiteral("(%1)").arg(quint32(value.type), 0, 16);
    prefix += QLatin1Char(':');
    writeHex(out, prefix, value.data);
}

void writeKey(QString& out, const Key& key, const QString& path) {
    // A key with comments keeps its section, so they stay above it.
    if (!key.values.empty() || key.subkeys.empty() || !key.comments.isEmpty()) {
        out.append(QLatin1Char('\n'));
        writeComments(out, key.comments);
        out.append(QLatin1Char('[')).append(path).append(QLatin1String("]\n"));
        for (const Value& value : key.values)
            writeValue(out, value);
    }
    for (const Key& subkey : key.subkeys)
        writeKey(out, subkey, path + QLatin1Char('\\') + subkey.name);
}

} // namespace

// --- the tree -------------------------------------------------------------

Key* Key::subkey(const QString& name) {
    return const_cast<Key*>(std::as_const(*this).subkey(name));
}

namespace {
// Where a subkey of that name is or would go.
template <typename Keys> auto placeOf(Keys& subkeys, const QString& name) {
    return std::lower_bound(subkeys.begin(), subkeys.end(), name,
                            [](const Key& key, const QString& n) { return lessName(key.name, n); });
}
} // namespace

const Key* Key::subkey(const QString& name) const {
    const auto it = placeOf(subkeys, name);
    if (it == subkeys.end() || !sameName(it->name, name))
        return nullptr;
    return &*it;
}

Key& Key::ensureSubkey(const QString& name) {
    const auto it = placeOf(subkeys, name);
    if (it != subkeys.end() && sameName(it->name, name))
        return *it;
    Key key;
    key.name = name;
    return *subkeys.insert(it, std::move(key));
}

bool Key::removeSubkey(const QString& name) {
    const Key* key = subkey(name);
    if (!key)
        return false;
    subkeys.erase(subkeys.begin() + (key - subkeys.data()));
    return true;
}

bool Key::removeValue(const QString& name) {
    const Value* found = value(name);
    if (!found)
        return false;
    values.erase(values.begin() + (found - values.data()));
    return true;
}

const Value* Key::value(const QString& name) const {
    for (const Value& v : values) {
        if (sameName(v.name, name))
            return &v;
    }
    return nullptr;
}

void Key::setValue(Value value) {
    for (Value& v : values) {
        if (sameName(v.name, value.name)) {
            // The name keeps the case it was first written in.
            v.type = value.type;
            v.data = std::move(value.data);
            v.text = v.name == value.name ? std::move(value.text) : QString();
            return;
        }
    }
    values.push_back(std::move(value));
}

Key* Key::find(const QStringList& path) {
    return const_cast<Key*>(std::as_const(*this).find(path));
}

const Key* Key::find(const QStringList& path) const {
    const Key* key = this;
    for (const QString& name : path) {
        key = key->subkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

bool isValidKeyName(const QString& name) {
    return validKeyName(name);
}

bool isValidValueName(const QString& name) {
    return validValueName(name);
}

namespace {

// Where a section lies against the branch that is kept.
enum class Reach { Inside, Above, Outside };

Reach reachOf(const QVarLengthArray<QStringView, 16>& names, const QStringList& branch) {
    qsizetype common = 0;
    while (common < names.size() && common < branch.size() &&
           sameFolded(names[common], branch[common]))
        ++common;
    if (common == branch.size())
        return Reach::Inside;
    return common == names.size() ? Reach::Above : Reach::Outside;
}

std::optional<Key> parseLines(LineReader& lines, TextForm* form, const QStringList& branch) {
    TextForm found;
    if (!lines.start(found.encoding))
        return std::nullopt;
    const QStringView headerLine = lines.next();
    // The header's line end stands for the file's.
    found.crlf = lines.more() && lines.lastHadCr();
    if (lines.failed() || headerLine.trimmed() != header)
        return std::nullopt;

    TreeBuilder tree;
    // None before the first section and after a deletion; a section outside
    // the branch has its lines checked, not kept.
    constexpr quint32 noSection = std::numeric_limits<quint32>::max();
    constexpr quint32 unkept = noSection - 1;
    quint32 section = noSection;
    bool keepValues = false;
    // Comments wait for the section or value below them.
    QStringList comments;
    // Comments right under the header belong to it, not to what follows.
    QStringList underHeader;
    bool atHeader = true;
    QVarLengthArray<QStringView, 16> names;
    while (lines.more()) {
        const QStringView raw = lines.next();
        if (lines.failed())
            return std::nullopt;
        QStringView line = raw.trimmed();
        if (line.isEmpty()) {
            atHeader = false;
            continue;
        }
        if (line.startsWith(QLatin1Char(';'))) {
            (atHeader ? underHeader : comments).append(line.toString());
            continue;
        }
        atHeader = false;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return std::nullopt;
            QStringView path = line.sliced(1, line.size() - 2);
            const bool deletion = path.startsWith(QLatin1Char('-'));
            if (deletion)
                path = path.sliced(1);
            names.clear();
            if (!splitKeyPath(path, names))
                return std::nullopt;
            const Reach reach = reachOf(names, branch);
            if (deletion) {
                if (reach != Reach::Outside)
                    tree.removeKey(names);
                section = noSection;
            } else if (reach == Reach::Outside) {
                section = unkept;
                comments.clear();
            } else {
                section = tree.ensureKey(names);
                tree.addComments(section, std::exchange(comments, {}));
            }
            keepValues = reach == Reach::Inside;
            continue;
        }
        // Long hex data goes on over several lines, each but the last ending
        // in a backslash. Those lines are kept as they stand, so that a
        // rewrite leaves them so.
        QString joined;
        QString ownLines;
        if (line.endsWith(QLatin1Char('\\'))) {
            joined = line.toString();
            if (keepValues)
                ownLines = trimmedRight(raw).toString();
            while (joined.endsWith(QLatin1Char('\\'))) {
                if (!lines.more())
                    return std::nullopt;
                const QStringView next = lines.next();
                if (lines.failed())
                    return std::nullopt;
                joined.chop(1);
                joined += next.trimmed();
                if (keepValues) {
                    ownLines += QLatin1Char('\n');
                    ownLines += trimmedRight(next);
                }
            }
            line = joined;
        }
        if (section == noSection)
            return std::nullopt;
        ValueLine parsed;
        if (!parseValueLine(line, parsed, keepValues))
            return std::nullopt;
        if (!keepValues) {
            if (!parsed.deletes)
                comments.clear();
        } else if (parsed.deletes) {
            tree.removeValue(section, parsed.name);
        } else {
            tree.setValue(section, parsed, std::exchange(comments, {}), std::move(ownLines));
        }
    }
    if (lines.failed())
        return std::nullopt;
    tree.addComments(0, comments);
    Key root = tree.build();
    root.headerComments = std::move(underHeader);
    if (form)
        *form = found;
    return root;
}

} // namespace

std::optional<Key> parse(const QByteArray& bytes, TextForm* form) {
    LineReader lines{QByteArrayView(bytes)};
    return parseLines(lines, form, {});
}

std::optional<Key> parse(const ReadFunction& read, TextForm* form, const QStringList& branch) {
    LineReader lines(read);
    return parseLines(lines, form, branch);
}

QByteArray serialize(const Key& root, TextForm form) {
    QString out = header + QLatin1Char('\n');
    writeComments(out, root.headerComments);
    for (const Key& hive : root.subkeys)
        writeKey(out, hive, hive.name);
    if (!root.comments.isEmpty()) {
        out.append(QLatin1Char('\n'));
        writeComments(out, root.comments);
    }
    if (form.crlf)
        out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    switch (form.encoding) {
    case TextForm::Encoding::Utf8:
        return out.toUtf8();
    case TextForm::Encoding::Utf8WithMark:
        return "\xEF\xBB\xBF" + out.toUtf8();
    case TextForm::Encoding::Utf16LE: {
        QByteArray bytes("\xFF\xFE", 2);
        for (const QChar c : std::as_const(out)) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    }
    case TextForm::Encoding::Utf16BE: {
        QByteArray bytes("\xFE\xFF", 2);
        for (const QChar c : std::as_const(out)) {
            bytes.append(char(c.unicode() >> 8));
            bytes.append(char(c.unicode() & 0xFF));
        }
        return bytes;
    }
    }
    return out.toUtf8();
}

} // namespace zendrilo::regfile
