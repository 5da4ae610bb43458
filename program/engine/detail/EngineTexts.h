/*
 * Holds the Russian fragments from which journal lines are put together, mostly a prefix and a
 * suffix with the calculator's name between them. The two halves have to agree in grammar, so a
 * fragment can't be reworded or paired anew without looking at its partner. The inline constants
 * give the whole program one copy of each pointer.
 */
#pragma once
// The engine's journal texts, CP1251.
#include "platform/text/Cp1251.h"

namespace journal {

inline const char* const kSucceeded = "успешно завершен."_cp;
// Nominative, as the subject of kNotAnswering; the request prefixes below have the word in the
// genitive.
inline const char* const kCalculator = "Вычислитель"_cp;
inline const char* const kNotAnswering = "не отвечает на запрос!"_cp;
// Plain ASCII has the same bytes in CP1251, so this text and kExclamation need no _cp.
inline const char* const kEllipsis = "...";

// Connecting and connected lines by connection type (modem types 3, 4; network types 5, 6).
inline const char* const kModemConnecting = "Установка связи с модемом вычислителя"_cp;
inline const char* const kNetConnecting = "Установка сетевого соединения с вычислителем"_cp;
inline const char* const kModemPrefix = "Связь с модемом вычислителя"_cp;
// Feminine, to agree with kModemPrefix and kLinkPrefix; kNetConnected is neuter for kNetPrefix.
inline const char* const kModemConnected = "успешно установлена."_cp;
inline const char* const kNetPrefix = "Сетевое соединение с вычислителем"_cp;
inline const char* const kNetConnected = "успешно установлено."_cp;
inline const char* const kLinkPrefix = "Связь с вычислителем"_cp;
// Feminine too, so it fits the prefixes that begin with "Связь" but not kNetPrefix.
inline const char* const kInterrupted = "прервана по команде останова."_cp;
inline const char* const kBorrowed = "Используется установленное соединение с вычислителем"_cp;

inline const char* const kStructure = "Запрос состава вычислителя"_cp;
inline const char* const kConfig = "Запрос конфигурации вычислителя"_cp;
// The namespace keeps this text apart from the request kind of the same name in the request list
// code.
inline const char* const kCurrent = "Запрос текущих значений вычислителя"_cp;
inline const char* const kHourly = "Запрос архива за часы вычислителя"_cp;
inline const char* const kDaily = "Запрос архива за сутки вычислителя"_cp;
inline const char* const kControl = "Запрос контрольного архива вычислителя"_cp;
inline const char* const kMonthly = "Запрос архива за месяцы вычислителя"_cp;
inline const char* const kNsMonthly = "Запрос архива НС за месяцы вычислителя"_cp;
inline const char* const kPowerIntervals = "Запрос интервалов ПП вычислителя"_cp;
inline const char* const kNsIntervals = "Запрос интервалов НС вычислителя"_cp;
inline const char* const kNotSupportedPrefix = "Данный архив в вычислителе"_cp;
inline const char* const kNotSupported = "не поддерживается."_cp;
inline const char* const kPollOf = "Опрос вычислителя"_cp;
// Masculine like kSucceeded, so both can end a line that begins with kPollOf.
inline const char* const kStoppedByCommand = "завершен по команде останова."_cp;
inline const char* const kDriverFailed = "Ошибка вызова драйвера устройства"_cp;
inline const char* const kIndexFailed = "Ошибка поиска индекса устройства"_cp;
inline const char* const kExclamation = " !";

}  // namespace journal
