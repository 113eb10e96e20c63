<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Backends</name>
    <message>
        <source>Zonelet cannot run on this desktop.</source>
        <translation>Zonelet kann auf dieser Arbeitsumgebung nicht laufen.</translation>
    </message>
    <message>
        <source>sway: neither its IPC nor a window manager on Xwayland answers</source>
        <translation>sway: weder seine IPC-Schnittstelle noch ein Fenstermanager unter Xwayland antwortet</translation>
    </message>
    <message>
        <source>i3: neither its IPC nor its EWMH desktops answer</source>
        <translation>i3: weder seine IPC-Schnittstelle noch seine EWMH-Arbeitsflächen antworten</translation>
    </message>
    <message>
        <source>KDE Plasma on Wayland: neither KWin&apos;s desktops nor EWMH desktops on Xwayland answer</source>
        <translation>KDE Plasma unter Wayland: weder die Arbeitsflächen von KWin noch EWMH-Arbeitsflächen unter Xwayland antworten</translation>
    </message>
    <message>
        <source>GNOME on Wayland: mutter&apos;s EWMH desktops do not answer on Xwayland</source>
        <translation>GNOME unter Wayland: die EWMH-Arbeitsflächen von mutter antworten unter Xwayland nicht</translation>
    </message>
    <message>
        <source>this Wayland desktop: no window manager with EWMH desktops answers on Xwayland</source>
        <translation>diese Wayland-Arbeitsumgebung: unter Xwayland antwortet kein Fenstermanager mit EWMH-Arbeitsflächen</translation>
    </message>
    <message>
        <source>X11: no window manager with EWMH desktops answers</source>
        <translation>X11: kein Fenstermanager mit EWMH-Arbeitsflächen antwortet</translation>
    </message>
    <message>
        <source>no X display (DISPLAY is not set)</source>
        <translation>keine X-Anzeige (DISPLAY ist nicht gesetzt)</translation>
    </message>
    <message>
        <source>cannot open display %1</source>
        <translation>die Anzeige %1 lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>no session bus (DBUS_SESSION_BUS_ADDRESS is not set)</source>
        <translation>kein Sitzungsbus (DBUS_SESSION_BUS_ADDRESS ist nicht gesetzt)</translation>
    </message>
    <message>
        <source>KDE Plasma on Wayland</source>
        <translation>KDE Plasma unter Wayland</translation>
    </message>
    <message>
        <source>GNOME on Wayland</source>
        <translation>GNOME unter Wayland</translation>
    </message>
    <message>
        <source>this Wayland desktop</source>
        <translation>diese Wayland-Arbeitsumgebung</translation>
    </message>
    <message>
        <source>%1 without Xwayland: not supported yet</source>
        <translation>%1 ohne Xwayland: noch nicht unterstützt</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>What was asked for (--backend x11, ZONELET_BACKEND=kwin), then why it cannot run</extracomment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>Desktop</name>
    <message>
        <source>Desktop %1</source>
        <translation>Arbeitsfläche %1</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Arbeitsfläche</translation>
    </message>
</context>
<context>
    <name>Diagnostics</name>
    <message>
        <source>This system cannot start other programs.</source>
        <translation>Dieses System kann keine anderen Programme starten.</translation>
    </message>
    <message>
        <source>Failed to run log command: %1</source>
        <translation>Der Protokollbefehl ließ sich nicht ausführen: %1</translation>
    </message>
    <message numerus="yes">
        <source>Copied %n log line to clipboard.</source>
        <translation>
            <numerusform>%n Protokollzeile in die Zwischenablage kopiert.</numerusform>
            <numerusform>%n Protokollzeilen in die Zwischenablage kopiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Copied %n log lines to clipboard.</source>
        <translation>
            <numerusform>%n Protokollzeile in die Zwischenablage kopiert.</numerusform>
            <numerusform>%n Protokollzeilen in die Zwischenablage kopiert.</numerusform>
        </translation>
    </message>
    <message>
        <source>Gathering log…</source>
        <translation>Protokoll wird gesammelt …</translation>
    </message>
    <message>
        <source>Command copied to clipboard.</source>
        <translation>Befehl in die Zwischenablage kopiert.</translation>
    </message>
    <message>
        <source>(no log output — make sure you reproduced the issue recently)</source>
        <translation>(keine Protokollausgabe – führen Sie das Problem kurz zuvor herbei)</translation>
    </message>
    <message>
        <source>Could not open the log file.</source>
        <translation>Die Protokolldatei ließ sich nicht öffnen.</translation>
    </message>
    <message>
        <source>Read the log file in a terminal instead:</source>
        <translation>Lesen Sie stattdessen die Protokolldatei in einem Terminal:</translation>
    </message>
</context>
<context>
    <name>Keys</name>
    <message>
        <source>Ctrl+</source>
        <translation>Strg+</translation>
    </message>
    <message>
        <source>Alt+</source>
        <translation>Alt+</translation>
    </message>
    <message>
        <source>Shift+</source>
        <translation>Umschalt+</translation>
    </message>
</context>
<context>
    <name>Login</name>
    <message>
        <source>could not write %1: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>could not remove %1: %2</source>
        <translation>%1 konnte nicht entfernt werden: %2</translation>
    </message>
    <message>
        <source>no home directory to keep the autostart entry in</source>
        <translation>kein Benutzerordner vorhanden, in dem der Autostart-Eintrag liegen könnte</translation>
    </message>
    <message>
        <source>could not create %1</source>
        <translation>%1 konnte nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Desktops</source>
        <translation>Arbeitsflächen</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>Quit Zonelet</source>
        <translation>Zonelet beenden</translation>
    </message>
    <message>
        <source>Display %1</source>
        <translation>Bildschirm %1</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
</context>
<context>
    <name>Overview</name>
    <message numerus="yes">
        <source>+%n more</source>
        <translation>
            <numerusform>+%n weitere</numerusform>
            <numerusform>+%n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Desktops</source>
        <translation>Arbeitsflächen</translation>
    </message>
    <message>
        <source>Arrows move · Enter switches · Esc closes</source>
        <translation>Pfeiltasten bewegen · Eingabe wechselt · Esc schließt</translation>
    </message>
    <message>
        <source>No windows</source>
        <translation>Keine Fenster</translation>
    </message>
</context>
<context>
    <name>Palettes</name>
    <message>
        <source>B&amp;W</source>
        <translation>S/W</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>Kräftig</translation>
    </message>
    <message>
        <source>Pastel</source>
        <translation>Pastell</translation>
    </message>
    <message>
        <source>Earth</source>
        <translation>Erde</translation>
    </message>
    <message>
        <source>Neon</source>
        <translation>Neon</translation>
    </message>
    <message>
        <source>Ember</source>
        <translation>Glut</translation>
    </message>
    <message>
        <source>Ice</source>
        <translation>Eis</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Built:</source>
        <translation>Erstellt:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Color Mode:</source>
        <translation>Farbmodus:</translation>
    </message>
    <message>
        <source>Palette:</source>
        <translation>Palette:</translation>
    </message>
    <message>
        <source>Desktop Colors</source>
        <translation>Farben der Arbeitsflächen</translation>
    </message>
    <message>
        <source>Fit to Title</source>
        <translation>An den Titel angepasst</translation>
    </message>
    <message>
        <source>Fixed Width</source>
        <translation>Feste Breite</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Zonelet Preferences</source>
        <translation>Zonelet-Einstellungen</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Reporting a problem</source>
        <translation>Ein Problem melden</translation>
    </message>
    <message>
        <source>If desktop labels misbehave, send a diagnostic log so the issue can be tracked down. Reproduce the problem first, then click the button below and paste the result into your report.</source>
        <translation>Wenn sich die Beschriftungen der Arbeitsflächen falsch verhalten, senden Sie ein Diagnoseprotokoll, damit sich die Ursache finden lässt. Führen Sie das Problem zuerst herbei, klicken Sie dann auf den Knopf unten und fügen Sie das Ergebnis in Ihren Bericht ein.</translation>
    </message>
    <message>
        <source>Copy Diagnostic Log to Clipboard</source>
        <translation>Diagnoseprotokoll in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Copy Command</source>
        <translation>Befehl kopieren</translation>
    </message>
    <message>
        <source>Open Log File</source>
        <translation>Protokolldatei öffnen</translation>
    </message>
    <message>
        <source>Label Text Size:</source>
        <translation>Schriftgröße:</translation>
    </message>
    <message>
        <source>Show desktop label after selection</source>
        <translation>Beschriftung nach der Auswahl zeigen</translation>
    </message>
    <message>
        <source>Heat Map</source>
        <translation>Wärmekarte</translation>
    </message>
    <message>
        <source>Warm-tint labels by how recently you used each desktop</source>
        <translation>Beschriftungen warm tönen, je nachdem, wie kürzlich Sie jede Arbeitsfläche benutzt haben</translation>
    </message>
    <message>
        <source>Heat Colors:</source>
        <translation>Wärmefarben:</translation>
    </message>
    <message>
        <source>Could not change it: %1</source>
        <translation>Das ließ sich nicht ändern: %1</translation>
    </message>
    <message>
        <source>Start Zonelet at login</source>
        <translation>Zonelet bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Beschriftung</translation>
    </message>
    <message>
        <source>Menu Bar</source>
        <translation>Menüleiste</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <translation>Diagnose</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>Thema:</translation>
    </message>
    <message>
        <source>Tray Icon</source>
        <translation>Tray-Symbol</translation>
    </message>
    <message>
        <source>Width Without a Tray:</source>
        <translation>Breite ohne Tray:</translation>
    </message>
    <message>
        <source>Show desktop name on the tray icon</source>
        <translation>Namen der Arbeitsfläche im Tray-Symbol zeigen</translation>
    </message>
    <message>
        <source>Instant switch (no stepping through the desktops between)</source>
        <translation>Sofort wechseln (ohne die Arbeitsflächen dazwischen zu durchlaufen)</translation>
    </message>
    <message>
        <source>Opacity While Switching:</source>
        <translation>Wechsel-Deckkraft:</translation>
    </message>
    <message>
        <source>Show desktop label while switching desktops</source>
        <translation>Beschriftung beim Wechseln der Arbeitsfläche zeigen</translation>
    </message>
    <message>
        <source>The desktop you last clicked or typed on glows hottest, so the overview shows you at a glance where you came from. Switching past a desktop doesn&apos;t warm it. The same colors tint the dots in the tray icon&apos;s menu.</source>
        <translation>Die Arbeitsfläche, auf der Sie zuletzt geklickt oder getippt haben, glüht am heißesten, sodass die Übersicht Ihnen auf einen Blick zeigt, woher Sie kommen. Eine Arbeitsfläche, über die Sie nur hinweg wechseln, wird nicht wärmer. Dieselben Farben tönen die Punkte im Menü des Tray-Symbols.</translation>
    </message>
    <message>
        <source>Themes restyle this window and the tray icon&apos;s menu. Desktop labels keep their Heat Colors palette and the tray icon keeps its Colors-tab colors — themes leave those alone.</source>
        <translation>Themen gestalten dieses Fenster und das Menü des Tray-Symbols neu. Die Beschriftungen der Arbeitsflächen behalten ihre Wärmefarben und das Tray-Symbol seine Farben aus dem Reiter „Farben“ – daran ändern Themen nichts.</translation>
    </message>
    <message>
        <source>The log file</source>
        <translation>Die Protokolldatei</translation>
    </message>
    <message>
        <source>Zonelet keeps no log file here: it has no home directory to keep one in.</source>
        <translation>Zonelet führt hier keine Protokolldatei: Es gibt keinen Benutzerordner, in dem sie liegen könnte.</translation>
    </message>
    <message>
        <source>Zonelet writes its log to the file below. To read its latest lines in a terminal, run:</source>
        <translation>Zonelet schreibt sein Protokoll in die Datei unten. Um ihre letzten Zeilen in einem Terminal zu lesen, führen Sie aus:</translation>
    </message>
    <message>
        <source>development</source>
        <extracomment>The version shown by a build that does not know its own</extracomment>
        <translation>Entwicklungsversion</translation>
    </message>
    <message>
        <source>unbundled build</source>
        <extracomment>The build date shown by a build that does not know its own</extracomment>
        <translation>Build ohne Paketangaben</translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source>status item</source>
        <translation>Statussymbol</translation>
    </message>
</context>
<context>
    <name>Themes</name>
    <message>
        <source>The standard macOS controls, exactly as before.</source>
        <translation>Die gewohnten Bedienelemente des Systems, genau wie bisher.</translation>
    </message>
    <message>
        <source>Airy and calm, after Things 3 — soft off-white, a single quiet blue, room to breathe.</source>
        <translation>Luftig und ruhig, nach Things 3 – sanftes Cremeweiß, ein einziges stilles Blau, viel Raum zum Atmen.</translation>
    </message>
    <message>
        <source>Dark launcher energy, after Raycast — near-black panel, coral highlights, rounded cards.</source>
        <translation>Die Energie eines dunklen Programmstarters, nach Raycast – fast schwarze Fläche, korallenrote Akzente, abgerundete Karten.</translation>
    </message>
    <message>
        <source>Stark and typographic, after iA Writer — pure white, monospaced type, one electric blue.</source>
        <translation>Streng und typografisch, nach iA Writer – reines Weiß, Schrift mit fester Zeichenbreite, ein leuchtendes Blau.</translation>
    </message>
    <message>
        <source>Precise and engineered, after Linear — ink black, indigo accent, hairline card borders.</source>
        <translation>Präzise und technisch, nach Linear – Tintenschwarz, Indigo als Akzent, haarfeine Kartenränder.</translation>
    </message>
    <message>
        <source>Playful and warm, after Arc — a lavender-to-peach wash with big friendly corners.</source>
        <translation>Verspielt und warm, nach Arc – ein Verlauf von Lavendel zu Pfirsich mit großen, freundlichen Ecken.</translation>
    </message>
    <message>
        <source>Frosted glass, after Fantastical and the new macOS settings — translucent panels, red accent.</source>
        <translation>Milchglas, nach Fantastical und den neuen macOS-Einstellungen – durchscheinende Flächen, roter Akzent.</translation>
    </message>
</context>
</TS>
