#include "program/storage/SqlDialect.h"

#include <cctype>

namespace sqldialect {

namespace {

std::string UpperNoBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

// Length of the text literal starting at the quote at s[i], doubled quotes included; npos when it
// does not end.
std::size_t LiteralLength(std::string_view s, std::size_t i) {
  for (std::size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != '\'') continue;
    if (j + 1 < s.size() && s[j + 1] == '\'') {
      ++j;
      continue;
    }
    return j - i + 1;
  }
  return std::string_view::npos;
}

// Tries the escape "{ts'...'}" or "{d'...'}" at s[i] (blanks allowed around the parts); on success
// sets kind ('t' or 'd'), the quoted text and the escape's length.
bool ParseEscape(std::string_view s, std::size_t i, char& kind, std::string_view& quoted, std::size_t& length) {
  std::size_t j = i + 1;
  auto skipBlanks = [&] {
    while (j < s.size() && s[j] == ' ') ++j;
  };
  skipBlanks();
  if (StartsWithNoCase(s, j, "TS")) {
    kind = 't';
    j += 2;
  } else if (StartsWithNoCase(s, j, "D")) {
    kind = 'd';
    j += 1;
  } else
    return false;
  skipBlanks();
  if (j >= s.size() || s[j] != '\'') return false;
  const std::size_t n = LiteralLength(s, j);
  if (n == std::string_view::npos) return false;
  quoted = s.substr(j, n);
  j += n;
  skipBlanks();
  if (j >= s.size() || s[j] != '}') return false;
  length = j + 1 - i;
  return true;
}

std::string RewriteEscapes(DbDialect dialect, std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\'') {
      std::size_t n = LiteralLength(s, i);
      if (n == std::string_view::npos) n = s.size() - i;
      const std::string_view literal = s.substr(i, n);
      if (dialect == DbDialect::PostgreSql && literal.find('\\') != std::string_view::npos) {
        // A server set to read backslashes in ordinary literals as escapes would let a text end its
        // literal early. An escape literal with every backslash doubled reads the same on any server.
        if (!out.empty() && (std::isalnum(static_cast<unsigned char>(out.back())) || out.back() == '_')) out += ' ';
        out += 'E';
        for (char c : literal) {
          if (c == '\\') out += '\\';
          out += c;
        }
      } else {
        out.append(literal);
      }
      i += n;
      continue;
    }
    char kind = 0;
    std::string_view quoted;
    std::size_t length = 0;
    if (s[i] == '{' && ParseEscape(s, i, kind, quoted, length)) {
      if (dialect == DbDialect::PostgreSql) {
        out += kind == 't' ? "TIMESTAMP " : "DATE ";
        out.append(quoted);
      } else {
        // SQLite keeps times as texts: a date is the midnight of that day, so that it compares
        // equal to the time stamps written on that day's rows.
        out.append(quoted.substr(0, quoted.size() - 1));
        if (kind == 'd') out += " 00:00:00";
        out += '\'';
      }
      i += length;
      continue;
    }
    out.push_back(s[i++]);
  }
  return out;
}

// "ALTER TABLE t ADD a x,b y": the table part and the column definitions; false for anything else
// (one column, a constraint, another statement).
bool SplitAlterAdd(std::string_view s, std::string& head, std::vector<std::string>& columns) {
  if (!StartsWithNoCase(s, 0, "ALTER TABLE ")) return false;
  std::size_t add = std::string_view::npos;
  for (std::size_t i = 12; i + 5 <= s.size(); ++i)
    if (StartsWithNoCase(s, i, " ADD ")) {
      add = i;
      break;
    }
  if (add == std::string_view::npos) return false;
  std::size_t from = add + 5;
  if (StartsWithNoCase(s, from, "CONSTRAINT ")) return false;
  head = std::string(s.substr(0, add));
  int depth = 0;
  std::size_t start = from;
  for (std::size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') {
      const std::size_t n = LiteralLength(s, i);
      if (n == std::string_view::npos) return false;
      i += n - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      columns.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  columns.emplace_back(s.substr(start));
  return columns.size() > 1;
}

}  // namespace

DbDialect FromConnectionString(std::string_view connection) {
  const std::string s = UpperNoBlanks(connection);
  if (s.find("SQLSERVER") != std::string::npos) return DbDialect::SqlServer;
  if (s.find("POSTGRESQL") != std::string::npos || s.find("PSQLODBC") != std::string::npos)
    return DbDialect::PostgreSql;
  if (s.find("SQLITE") != std::string::npos) return DbDialect::Sqlite;
  return DbDialect::Access;
}

TypeWords WordsOf(DbDialect dialect) {
  switch (dialect) {
    case DbDialect::SqlServer: return {" datetime", " tinyint", " smallint", " int", " real"};
    // PostgreSQL has no one-byte integer; smallint holds 0..255.
    case DbDialect::PostgreSql: return {" timestamp", " smallint", " smallint", " integer", " real"};
    // The SQLite driver reports its column types from these names; BYTE would come back as text.
    case DbDialect::Sqlite: return {" TIMESTAMP", " TINYINT", " SMALLINT", " INTEGER", " REAL"};
    case DbDialect::Access: break;
  }
  return {" DATETIME", " BYTE", " SMALLINT", " INTEGER", " REAL"};
}

std::vector<std::string> Adapt(DbDialect dialect, std::string_view statement) {
  if (dialect != DbDialect::PostgreSql && dialect != DbDialect::Sqlite) return {std::string(statement)};
  const std::string s = RewriteEscapes(dialect, statement);
  std::string head;
  std::vector<std::string> columns;
  if (!SplitAlterAdd(s, head, columns)) return {s};
  if (dialect == DbDialect::PostgreSql) {
    std::string joined = head;
    for (std::size_t i = 0; i < columns.size(); ++i) joined += (i ? ", ADD " : " ADD ") + columns[i];
    return {joined};
  }
  std::vector<std::string> out;
  for (const auto& column : columns) out.push_back(head + " ADD " + column);
  return out;
}

std::string FoldName(DbDialect dialect, std::string_view name) {
  std::string out(name);
  if (dialect == DbDialect::PostgreSql)
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace sqldialect
