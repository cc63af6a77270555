// The page's own texts: the desktop editor's words, German and English as its
// translation has them. The texts of the model (messages, captions, row
// names) come from the core in the language set there.

export type Language = 'de' | 'en';

const german = {
  open: 'Öffnen...',
  save: 'Speichern',
  saveAs: 'Speichern unter...',
  saveHexAs: 'Hexadezimal speichern unter...',
  compare: 'Vergleichen mit...',
  endCompare: 'Vergleich beenden',
  undo: 'Rückgängig',
  redo: 'Wiederholen',
  find: 'Suchen...',
  language: 'Sprache',
  findLabel: 'Suchen:',
  findNext: 'Weitersuchen',
  findPrevious: 'Rückwärts',
  onlyMatches: 'Nur Treffer zeigen',
  onlyMatchesTip: 'Zeigt im Baum nur die Knoten, die den Text enthalten, mit ihren Eltern',
  closeFind: 'Suchleiste schließen (Esc)',
  notFound: 'Nicht gefunden',
  modified: 'Geändert',
  property: 'Eigenschaft',
  value: 'Wert',
  comparison: 'Vergleich',
  missing: '(fehlt)',
  differences: 'Unterschiede',
  noDifference: 'Kein Unterschied zu %1',
  someDifferences: '%1 Unterschiede zu %2',
  saveFailed: 'Speichern mißlungen',
  name: 'Name:',
  valueLabel: 'Wert:',
  ok: 'OK',
  cancel: 'Abbrechen',
  allowed: 'erlaubt: %1 bis %2',
  versionConflict: 'Versionskonflikt',
  versionText1:
    'Sie versuchen, eine Datei mit einer unbekannten Version zu öffnen. Es wäre nett, wenn Sie mir diese Datei zur Verfügung stellen könnten, damit ich das Programm entsprechend erweitern kann.',
  versionText2:
    'Sie können trotzdem versuchen, die Datei zu öffnen. Im schlimmsten Falle wird Ihr Rechner dabei abstürzen (obwohl etliche Sicherungen dagegen eingebaut sind).',
  versionText3:
    'Sichern Sie also vorsichtshalber Ihre Daten in anderen Anwendungen und wählen Sie dann eine Version aus, mit der das Programm die Datei öffnen soll.',
  versionLabel: 'Version:',
  unsaved: 'Möchten Sie die Änderungen in %s speichern?',
  untitled: 'der unbenannten Datei',
  dropHint: 'Einen Spielstand (*.sav) oder seinen Hexadezimaltext mit „Öffnen...“ wählen oder hierher ziehen.',
  tree: 'Spielstand',
};

export type TextKey = keyof typeof german;

const english: Record<TextKey, string> = {
  open: 'Open...',
  save: 'Save',
  saveAs: 'Save As...',
  saveHexAs: 'Save Hexadecimal As...',
  compare: 'Compare with...',
  endCompare: 'End comparison',
  undo: 'Undo',
  redo: 'Redo',
  find: 'Find...',
  language: 'Language',
  findLabel: 'Find:',
  findNext: 'Find Next',
  findPrevious: 'Find Previous',
  onlyMatches: 'Show only matches',
  onlyMatchesTip: 'Shows only the nodes of the tree that contain the text, with their parents',
  closeFind: 'Close the find bar (Esc)',
  notFound: 'Not found',
  modified: 'Modified',
  property: 'Property',
  value: 'Value',
  comparison: 'Comparison',
  missing: '(missing)',
  differences: 'Differences',
  noDifference: 'No difference from %1',
  someDifferences: '%1 differences from %2',
  saveFailed: 'Saving failed',
  name: 'Name:',
  valueLabel: 'Value:',
  ok: 'OK',
  cancel: 'Cancel',
  allowed: 'allowed: %1 to %2',
  versionConflict: 'Version conflict',
  versionText1:
    'You are trying to open a file of an unknown version. It would be kind of you to let me have this file, so that I can extend the program accordingly.',
  versionText2:
    'You can still try to open the file. In the worst case your computer will crash (although quite a few safeguards against that are built in).',
  versionText3:
    'So, to be safe, save your data in other applications first, then choose the version with which the program shall open the file.',
  versionLabel: 'Version:',
  unsaved: 'Do you want to save the changes to %s?',
  untitled: 'the untitled file',
  dropHint: 'Choose a saved game (*.sav) or its hexadecimal text with “Open...”, or drop it here.',
  tree: 'Saved game',
};

let current: Language = 'de';

export function setTextLanguage(language: Language): void {
  current = language;
}

/// The text in the page's language, with %1, %2 (and %s) replaced in order.
export function t(key: TextKey, ...args: (string | number)[]): string {
  const pattern = current === 'en' ? english[key] : german[key];
  return pattern.replace(/%([1-9s])/g, (whole, which: string) => {
    const index = which === 's' ? 0 : Number(which) - 1;
    return index < args.length ? String(args[index]) : whole;
  });
}

/// The language the browser asks for: German for every "de" language, English
/// for every other.
export function browserLanguage(languages: readonly string[]): Language {
  const first = languages.length > 0 ? languages[0] : 'de';
  return first.toLowerCase().startsWith('de') ? 'de' : 'en';
}
