#pragma once
// The calendar server's password in the desktop's secret service (QtKeychain), never in a file
// of ours. One entry per user and collection address. Without a secret service every call
// fails with a reason; nothing falls back to a plain file.
#include <QString>

#include <optional>

// The entry's name: user and collection address.
QString CaldavKeychainKey(const QString& user, const QString& collection);

// The remembered password, or nothing (with the reason in error when the service failed, empty
// when there simply is none).
std::optional<QString> CaldavKeychainRead(const QString& key, QString* error = nullptr);

// Remembers password; false with the reason in error.
bool CaldavKeychainWrite(const QString& key, const QString& password, QString* error = nullptr);
