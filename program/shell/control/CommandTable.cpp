/*
 * Holds the menu and the toolbar as data and works out which commands are disabled. The rows of
 * kMenu give each command its menu and texts; MenuRows and ToolbarCommands hand out the tables in
 * their written order, and FindCommand looks up one row by id. IsCommandDisabled joins two tests,
 * the awaited list and the rules. Both work only from their arguments and constant tables, so the
 * caller must pass a COMMAND_STATE that is up to date.
 */
#include "program/shell/control/CommandTable.h"

#include <algorithm>
#include <array>

#include "platform/text/Cp1251.h"
#include "program/shell/control/TreeItemKind.h"

namespace shell {
namespace {

// A slash in the path leads into a submenu: "Файл/База данных" puts the row under "База данных"
// inside "Файл". Rows with id 0 have only a path and separate groups in that menu, so their
// position in the table matters. Text after \t in a caption is the shortcut key. An empty string
// means that the row has no such text.
const COMMAND_ROW kMenu[] = {
    {ID_EVENT_LOG, "Файл"_cp, "Журнал регистрации"_cp, "Просмотр журнала регистрации событий"_cp, ""},
    {0, "Файл"_cp, "", "", ""},
    {ID_CONVERT_SQL_SERVER, "Файл/База данных"_cp, "Преобразовать в Microsoft SQL Server..."_cp,
     "Преобразование текущей базы данных в базу данных Microsoft SQL Server..."_cp, ""},
    {0, "Файл"_cp, "", "", ""},
    {ID_APP_EXIT, "Файл"_cp, "Выход"_cp, "Выход из программы"_cp, "Выход"_cp},

    {ID_REFRESH, "Вид"_cp, "Обновить данные\tF5"_cp, "Обновление содержимого окна данных"_cp, ""},
    {0, "Вид"_cp, "", "", ""},
    {ID_VIEW_TOOLBAR, "Вид"_cp, "Панель инструментов"_cp, "", ""},
    {ID_VIEW_STATUS_BAR, "Вид"_cp, "Строка состояния"_cp, "", ""},

    {ID_ADD_COUNTER, "Конфигурация"_cp, "Добавить вычислитель..."_cp, "Добавление вычислителя в конфигурацию"_cp,
     "Добавить вычислитель"_cp},
    {ID_ADD_GROUP, "Конфигурация"_cp, "Добавить группу..."_cp, "Добавление группы в конфигурацию"_cp,
     "Добавить группу"_cp},
    {0, "Конфигурация"_cp, "", "", ""},
    {ID_PROPERTIES, "Конфигурация"_cp, "Свойства..."_cp, "Редактирование свойств вычислителя или группы"_cp, ""},
    {0, "Конфигурация"_cp, "", "", ""},
    {ID_COPY_PARAMS, "Конфигурация"_cp, "Копировать параметры"_cp,
     "Копирование параметров вычислителя в буфер обмена"_cp, ""},
    {ID_APPLY_PARAMS, "Конфигурация"_cp, "Применить скопированные параметры..."_cp,
     "Применение скопированных параметров вычислителя"_cp, ""},
    {0, "Конфигурация"_cp, "", "", ""},
    {ID_DELETE, "Конфигурация"_cp, "Удалить"_cp, "Удаление вычислителя или группы из конфигурации"_cp, "Удалить"_cp},

    {ID_POLL_COUNTER, "Опрос/Ручной"_cp, "Вычислитель..."_cp,
     "Запуск и редактирование свойств ручного опроса вычислителя"_cp, "Ручной опрос вычислителя"_cp},
    {ID_POLL_GROUP, "Опрос/Ручной"_cp, "Группа..."_cp,
     "Запуск и редактирование свойств ручного опроса группы вычислителей"_cp, "Ручной опрос группы"_cp},
    {ID_POLL_ALL, "Опрос/Ручной"_cp, "Все вычислители..."_cp,
     "Запуск и редактирование свойств ручного опроса всех вычислителей"_cp, "Ручной опрос всех вычислителей"_cp},
    {ID_AUTO_POLL_PARAMS, "Опрос/Автоматический"_cp, "Параметры..."_cp,
     "Параметры автоматического опроса вычислителя"_cp, "Автоматический опрос вычислителя"_cp},
    {ID_AUTO_POLL_SETTINGS, "Опрос/Автоматический"_cp, "Настройка..."_cp,
     "Настройка общих параметров автоматического опроса"_cp, "Настройка автоматического опроса"_cp},
    {0, "Опрос"_cp, "", "", ""},
    {ID_STOP_POLL, "Опрос"_cp, "Останов"_cp, "Останов текущего опроса"_cp, "Останов опроса"_cp},

    {ID_MONITOR_PARAMS, "Мониторинг"_cp, "Параметры..."_cp, "Параметры мониторинга вычислителя"_cp, ""},
    {ID_MONITOR_SETTINGS, "Мониторинг"_cp, "Настройка..."_cp, "Настройка мониторинга"_cp, ""},
    {0, "Мониторинг"_cp, "", "", ""},
    {ID_START_MONITORING, "Мониторинг"_cp, "Запуск..."_cp, "Запуск мониторинга текущих значений"_cp,
     "Запуск мониторинга"_cp},
    {ID_STOP_MONITORING, "Мониторинг"_cp, "Останов"_cp, "Останов мониторинга текущих значений"_cp,
     "Останов мониторинга"_cp},

    {ID_CREATE_REPORT, "Отчеты"_cp, "Создать отчет..."_cp, "Создание отчета по заданному шаблону"_cp, ""},
    {ID_ALL_TEMPLATES, "Отчеты/Шаблоны отчетов"_cp, "Все шаблоны..."_cp,
     "Просмотр и редактирование шаблонов отчетов"_cp, ""},
    {ID_COUNTER_TEMPLATES, "Отчеты/Шаблоны отчетов"_cp, "Вычислитель..."_cp,
     "Список шаблонов отчетов, назначенных для выбранного вычислителя"_cp, ""},
    {0, "Отчеты"_cp, "", "", ""},
    {ID_EXPORT_COUNTER, "Отчеты/Экспорт в Microsoft Excel"_cp, "Вычислитель..."_cp,
     "Экспорт данных вычислителя в формат Microsoft Excel"_cp, ""},
    {ID_EXPORT_GROUP, "Отчеты/Экспорт в Microsoft Excel"_cp, "Группа..."_cp,
     "Экспорт данных группы в формат Microsoft Excel"_cp, ""},
    {ID_EXPORT_ALL, "Отчеты/Экспорт в Microsoft Excel"_cp, "Все вычислители..."_cp,
     "Экспорт данных всех вычислителей в формат Microsoft Excel"_cp, ""},

    {ID_COMM_PARAMS, "Настройка"_cp, "Параметры связи..."_cp,
     "Настройка параметров связи, общих для всех вычислителей"_cp, ""},
    {ID_UNITS, "Настройка"_cp, "Единицы измерения..."_cp,
     "Настройка единиц измерения отображаемых и экспортируемых данных"_cp, ""},
    {ID_DISPLAY_RANGES, "Настройка"_cp, "Просмотр данных на дисплее..."_cp,
     "Настройка параметров просмотра данных на дисплее"_cp, ""},
    {0, "Настройка"_cp, "", "", ""},
    {ID_GSM_MODEM, "Настройка"_cp, "Настройка GSM-модема..."_cp,
     "Настройка GSM-модема, подключенного к данному компьютеру"_cp, ""},

    {ID_HELP_FINDER, "Справка"_cp, "Справка по программе\tF1"_cp, "Полное справочное руководство по программе"_cp,
     "Справка по программе"_cp},
    {0, "Справка"_cp, "", "", ""},
    {ID_APP_ABOUT, "Справка"_cp, "О программе..."_cp, "Информация о программе, ее версии и правообладателях"_cp,
     "О программе"_cp},
};

// Zero separates groups, as in kMenu. The commands listed here all have a row in kMenu with a
// non-empty last text, which a new entry should have too.
const UINT kToolbar[] = {ID_POLL_COUNTER,     ID_POLL_GROUP,      ID_POLL_ALL, ID_STOP_POLL, 0,
                         ID_START_MONITORING, ID_STOP_MONITORING, 0,           ID_APP_ABOUT};

// The one place that lists the commands still waiting for their dialogs or handlers from other parts
// of the program; each goes from here once its part is wired into the frame. All are wired now.
constexpr std::array<UINT, 0> kAwaited{};

}  // namespace

std::span<const COMMAND_ROW> MenuRows() { return kMenu; }

const COMMAND_ROW* FindCommand(UINT id) {
  // Zero is the id of all separators, so it names no single command; without this test the search
  // would return the first separator.
  if (id == 0) return nullptr;
  const auto it = std::find_if(std::begin(kMenu), std::end(kMenu), [id](const COMMAND_ROW& r) { return r.id == id; });
  return it == std::end(kMenu) ? nullptr : &*it;
}

std::span<const UINT> ToolbarCommands() { return kToolbar; }

const char* IdlePrompt() { return "Программа готова к работе"_cp; }

// Answers from the snapshot in s alone. Each case states when its command is enabled, and the last
// line turns that into disabled. For a selected counter with monitoring running and no poll, busy
// is true: ID_POLL_COUNTER stays enabled while ID_DELETE is disabled.
BOOL IsCommandDisabledByRule(UINT id, const COMMAND_STATE& s) {
  const bool counter = s.wSelectedKind == ITEM_COUNTER;
  const bool group = s.wSelectedKind == ITEM_GROUP;
  const bool busy = s.bPollRunning || s.bMonitorRunning;
  // Commands without a case below, such as ID_REFRESH or ID_APP_EXIT, stay enabled whatever the
  // state.
  bool enabled = true;
  switch (id) {
    case ID_EVENT_LOG:
    case ID_COMM_PARAMS:
    case ID_GSM_MODEM:
    // The conversion ends the program at once: never under a running poll or monitoring.
    case ID_CONVERT_SQL_SERVER: enabled = !busy; break;
    case ID_PROPERTIES:
    case ID_DELETE: enabled = (group || counter) && !busy; break;
    case ID_COPY_PARAMS: enabled = counter; break;
    // The selection is not looked at: copied parameters and an engine that is not busy are enough.
    case ID_APPLY_PARAMS: enabled = s.bParamsCopied && !busy; break;
    // The three manual polls test bPollRunning and not busy, so they can be started while
    // monitoring runs. The reverse does not hold: ID_START_MONITORING needs both to be off.
    case ID_POLL_COUNTER: enabled = counter && !s.bPollRunning; break;
    case ID_POLL_GROUP: enabled = group && !s.bPollRunning; break;
    case ID_POLL_ALL: enabled = s.bCalculatorsExist && !s.bPollRunning; break;
    // Both automatic-poll commands test bAutoPollRunning alone, so a state with only bPollRunning
    // set leaves them enabled.
    case ID_AUTO_POLL_PARAMS: enabled = counter && !s.bAutoPollRunning; break;
    case ID_AUTO_POLL_SETTINGS: enabled = !s.bAutoPollRunning; break;
    case ID_STOP_POLL: enabled = s.bPollRunning; break;
    case ID_MONITOR_PARAMS: enabled = counter && !s.bMonitorRunning; break;
    case ID_MONITOR_SETTINGS: enabled = !s.bMonitorRunning && s.bCalculatorsExist; break;
    case ID_START_MONITORING: enabled = !busy && s.bCalculatorsExist; break;
    // While a stop is pending the command is disabled, so the same stop is not requested twice
    // from here.
    case ID_STOP_MONITORING: enabled = s.bMonitorRunning && !s.bMonitorStopPending; break;
    case ID_CREATE_REPORT:
    case ID_COUNTER_TEMPLATES:
    case ID_EXPORT_COUNTER: enabled = counter; break;
    case ID_EXPORT_GROUP: enabled = group; break;
    default: break;
  }
  return enabled ? FALSE : TRUE;
}

BOOL IsCommandAwaited(UINT id) {
  // While the list is empty begin() equals end(), so find returns end() and the answer is FALSE
  // for each id. std::array allows size 0, which a plain array does not.
  return std::find(kAwaited.begin(), kAwaited.end(), id) != kAwaited.end() ? TRUE : FALSE;
}

// An awaited command is disabled whatever its rule says. An id that is neither awaited nor has a
// case in the rules comes out enabled, even if it has no menu row.
BOOL IsCommandDisabled(UINT id, const COMMAND_STATE& state) {
  return IsCommandAwaited(id) || IsCommandDisabledByRule(id, state) ? TRUE : FALSE;
}

}  // namespace shell
