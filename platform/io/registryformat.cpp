#include "platform/io/registryformat.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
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

bool hasLineBreakOrNul(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0;
    });
}

// --- reading -------------------------------------------------------------

std::optional<QString> decode(const QByteArray& bytes, TextForm::Encoding& form) {
    QByteArrayView view(bytes);
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    form = TextForm::Encoding::Utf8;
    if (view.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        form = TextForm::Encoding::Utf16LE;
        view = view.sliced(2);
    } else if (view.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        form = TextForm::Encoding::Utf16BE;
        view = view.sliced(2);
    } else if (view.startsWith("\xEF\xBB\xBF")) {
        form = TextForm::Encoding::Utf8WithMark;
        view = view.sliced(3);
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(view);
    // Unpaired surrogates of a UTF-16 file would not survive being written
    // back as UTF-8.
    if (decoder.hasError() || !text.isValidUtf16())
        return std::nullopt;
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

    // A quoted text with "\\" and "\"" escapes; nothing when malformed.
    std::optional<QString> quoted() {
        if (peek() != QLatin1Char('"'))
            return std::nullopt;
        ++pos_;
        QString out;
        while (!atEnd()) {
            const QChar c = text_.at(pos_++);
            if (c == QLatin1Char('"'))
                return out;
            if (c == QLatin1Char('\\')) {
                if (atEnd())
                    return std::nullopt;
                const QChar escaped = text_.at(pos_++);
                if (escaped != QLatin1Char('\\') && escaped != QLatin1Char('"'))
                    return std::nullopt;
                out.append(escaped);
            } else {
                out.append(c);
            }
        }
        return std::nullopt;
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

    // Comma-separated bytes of two hex digits at most, up to the line's end.
    std::optional<QByteArray> hexBytes() {
        QByteArray bytes;
        skipBlanks();
        if (atEnd())
            return bytes;
        for (;;) {
            skipBlanks();
            const std::optional<quint32> byte = hexNumber(2);
            if (!byte)
                return std::nullopt;
            bytes.append(char(*byte));
            skipBlanks();
            if (atEnd())
                return bytes;
            if (peek() != QLatin1Char(','))
                return std::nullopt;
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

// The value a line sets, or nothing for a line that deletes its value.
struct ValueLine {
    QString name;
    std::optional<Value> value;
};

std::optional<ValueLine> parseValueLine(QStringView line) {
    Cursor cursor(line);
    ValueLine result;
    if (cursor.peek() == QLatin1Char('@')) {
        cursor.take(QLatin1String("@"));
    } else {
        std::optional<QString> name = cursor.quoted();
        if (!name || !isValidValueName(*name))
            return std::nullopt;
        result.name = *name;
    }
    cursor.skipBlanks();
    if (!cursor.take(QLatin1String("=")))
        return std::nullopt;
    cursor.skipBlanks();

    if (cursor.take(QLatin1String("-")))
        return cursor.restIsBlank() ? std::optional(result) : std::nullopt;

    Value value;
    value.name = result.name;
    if (cursor.peek() == QLatin1Char('"')) {
        const std::optional<QString> text = cursor.quoted();
        if (!text || !cursor.restIsBlank())
            return std::nullopt;
        value.type = RegType::Sz;
        value.data = registryStringData(*text);
    } else if (cursor.take(QLatin1String("dword:"))) {
        const std::optional<quint32> number = cursor.hexNumber(8);
        if (!number || !cursor.restIsBlank())
            return std::nullopt;
        value.type = RegType::Dword;
        value.data.resize(4);
        qToLittleEndian<quint32>(*number, value.data.data());
    } else if (cursor.take(QLatin1String("hex"))) {
        value.type = RegType::Binary;
        if (cursor.take(QLatin1String("("))) {
            const std::optional<quint32> type = cursor.hexNumber(8);
            if (!type || !cursor.take(QLatin1String(")")))
                return std::nullopt;
            value.type = RegType(*type);
        }
        if (!cursor.take(QLatin1String(":")))
            return std::nullopt;
        std::optional<QByteArray> bytes = cursor.hexBytes();
        if (!bytes)
            return std::nullopt;
        value.data = std::move(*bytes);
    } else {
        return std::nullopt;
    }
    result.value = std::move(value);
    return result;
}

std::optional<QStringList> parseKeyPath(QStringView path) {
    QStringList names = path.toString().split(QLatin1Char('\\'));
    if (names.size() > maxDepth + 1)
        return std::nullopt;
    for (const QString& name : names) {
        if (!isValidKeyName(name))
            return std::nullopt;
    }
    return names;
}

// Builds the tree of a whole file with hashed names, so that a file of many
// keys or values in any order costs no more than sorting them once. One
// table holds every key's children and one every key's values: a table per
// key would cost an allocation of its own for each of a large file's keys.
class TreeBuilder {
public:
    TreeBuilder() { nodes_.emplace_back(); }

    size_t ensureKey(const QStringList& path) {
        size_t node = 0;
        for (const QString& name : path) {
            Slot slot{node, name.toCaseFolded()};
            const auto it = children_.constFind(slot);
            if (it != children_.constEnd()) {
                node = *it;
                continue;
            }
            const size_t child = nodes_.size();
            nodes_.emplace_back();
            nodes_.back().name = name;
            nodes_[node].children.push_back(child);
            children_.insert(std::move(slot), child);
            node = child;
        }
        return node;
    }

    // What was below stays in the list, out of reach.
    void removeKey(const QStringList& path) {
        size_t node = 0;
        for (qsizetype i = 0; i + 1 < path.size(); ++i) {
            const auto it = children_.constFind(Slot{node, path.at(i).toCaseFolded()});
            if (it == children_.constEnd())
                return;
            node = *it;
        }
        const auto it = children_.constFind(Slot{node, path.last().toCaseFolded()});
        if (it == children_.constEnd())
            return;
        std::erase(nodes_[node].children, *it);
        children_.erase(it);
    }

    void addComments(size_t node, const QStringList& comments) {
        nodes_[node].comments += comments;
    }
    void setValue(size_t node, Value value) {
        Node& key = nodes_[node];
        Slot slot{node, value.name.toCaseFolded()};
        if (const auto it = values_.constFind(slot); it != values_.constEnd()) {
            // The name keeps the case it was first written in.
            key.values[*it]->type = value.type;
            key.values[*it]->data = std::move(value.data);
            key.values[*it]->comments += value.comments;
            return;
        }
        values_.insert(std::move(slot), key.values.size());
        key.values.emplace_back(std::move(value));
    }

    void removeValue(size_t node, const QString& name) {
        const auto it = values_.constFind(Slot{node, name.toCaseFolded()});
        if (it == values_.constEnd())
            return;
        nodes_[node].values[*it].reset();
        values_.erase(it);
    }

    // Once: the values move into the tree.
    Key build() { return build(0); }

private:
    struct Node {
        QString name;
        QStringList comments;
        std::vector<std::optional<Value>> values; // empty where one was deleted
        std::vector<size_t> children;
    };
    // A key's child or value by its folded name.
    struct Slot {
        size_t node;
        QString folded;
        bool operator==(const Slot&) const = default;
        friend size_t qHash(const Slot& slot, size_t seed) {
            return qHashMulti(seed, slot.node, slot.folded);
        }
    };

    Key build(size_t node) {
        Node& from = nodes_[node];
        Key key;
        key.name = std::move(from.name);
        key.comments = std::move(from.comments);
        key.values.reserve(from.values.size());
        for (std::optional<Value>& value : from.values) {
            if (value)
                key.values.push_back(std::move(*value));
        }
        const std::vector<size_t> children = std::move(from.children);
        std::vector<Key> subkeys;
        subkeys.reserve(children.size());
        for (const size_t child : children)
            subkeys.push_back(build(child));
        std::sort(subkeys.begin(), subkeys.end(),
                  [](const Key& a, const Key& b) { return lessName(a.name, b.name); });
        key.subkeys = std::move(subkeys);
        return key;
    }

    std::vector<Node> nodes_;
    QHash<Slot, size_t> children_;
    QHash<Slot, size_t> values_;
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
    return !name.isEmpty() && name.size() <= maxKeyNameLength &&
           !name.contains(QLatin1Char('\\')) && !hasLineBreakOrNul(name);
}

bool isValidValueName(const QString& name) {
    return name.size() <= maxValueNameLength && !hasLineBreakOrNul(name);
}

std::optional<Key> parse(const QByteArray& bytes, TextForm* form) {
    TextForm found;
    const std::optional<QString> text = decode(bytes, found.encoding);
    if (!text)
        return std::nullopt;
    // Lines as views into the text, their CR of a CR LF end dropped.
    std::vector<QStringView> lines;
    for (QStringView rest(*text);;) {
        const qsizetype end = rest.indexOf(QLatin1Char('\n'));
        QStringView line = end < 0 ? rest : rest.first(end);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.push_back(line);
        if (end < 0)
            break;
        rest = rest.sliced(end + 1);
    }
    // The header's line end stands for the file's.
    found.crlf = lines.size() > 1 && text->size() > lines.front().size() &&
                 text->at(lines.front().size()) == QLatin1Char('\r');
    if (lines.front().trimmed() != header)
        return std::nullopt;
    if (form)
        *form = found;

    TreeBuilder tree;
    // None before the first section and after a deletion. A plain index, not
    // an optional: g++ 12 at -O2 misreads the optional as uninitialised.
    constexpr size_t noSection = std::numeric_limits<size_t>::max();
    size_t section = noSection;
    // Comments wait for the section or value below them.
    QStringList comments;
    // Comments right under the header belong to it, not to what follows.
    QStringList underHeader;
    bool atHeader = true;
    for (size_t i = 1; i < lines.size(); ++i) {
        QStringView line = lines[i].trimmed();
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
            const std::optional<QStringList> names = parseKeyPath(path);
            if (!names)
                return std::nullopt;
            if (deletion) {
                tree.removeKey(*names);
                section = noSection;
            } else {
                section = tree.ensureKey(*names);
                tree.addComments(section, std::exchange(comments, {}));
            }
            continue;
        }
        // Long hex data goes on over several lines, each but the last ending
        // in a backslash.
        QString joined;
        if (line.endsWith(QLatin1Char('\\'))) {
            joined = line.toString();
            while (joined.endsWith(QLatin1Char('\\'))) {
                if (++i >= lines.size())
                    return std::nullopt;
                joined.chop(1);
                joined += lines[i].trimmed();
            }
            line = joined;
        }
        if (section == noSection)
            return std::nullopt;
        std::optional<ValueLine> parsed = parseValueLine(line);
        if (!parsed)
            return std::nullopt;
        if (parsed->value) {
            parsed->value->comments = std::exchange(comments, {});
            tree.setValue(section, std::move(*parsed->value));
        } else {
            tree.removeValue(section, parsed->name);
        }
    }
    tree.addComments(0, comments);
    Key root = tree.build();
    root.headerComments = std::move(underHeader);
    return root;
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
