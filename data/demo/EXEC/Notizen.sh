rem Notizen.sh: the drawer's notes. Opens the notes file NOTIZEN.TXT of the
rem desk the desktop last held in the text editor, which learns its task
rem from the job #EDIT.JOB in TEMP: the file (named relative to the desk
rem folder, where the editor runs) and the window's lines and columns.
qvereg get "SOFTWARE\trov-GmbH" LastDesktop >& $TROVTOP/TEMP/NOTIZEN.DSK
setvar notizdesk=$`$TROVTOP/TEMP/NOTIZEN.DSK`
del $TROVTOP/TEMP/NOTIZEN.DSK
if ("$notizdesk" == "") then
  echo Notizen: kein Schreibtisch
  exit 1
endif
set TEMP=$notizdesk/TMP
setvar notizjob=$TEMP/'#'EDIT.JOB
echo NOTIZEN.TXT > $notizjob
echo 25 80 >> $notizjob
cd $notizdesk
Zeilwerk Notizen
del $notizjob
