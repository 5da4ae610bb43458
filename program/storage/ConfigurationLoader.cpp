// Loading the configuration at start-up and importing the template files into a new template table.
#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"

BOOL CConfiguration::LoadConfiguration() {
  m_strLastError = "Загрузка конфигурации не реализована!"_cp;
  return FALSE;
}

void CConfiguration::ImportTemplateFiles() {}
