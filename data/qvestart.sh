rem qvestart.sh: the start script. The console stage runs it through trovsh
rem with the installation variables set and the program folder in front of
rem PATH. It sets the folders the programs read and starts the desktop; a
rem frame with the desktop's title stands in for the desktop meanwhile.
set EXEC=$TROVWIN/EXEC
set DATA=$TROVWIN/DATA
set ZEDAZUR=$TROVWIN
echo QVE-Start: TROVTOP=$TROVTOP
echo QVE-Start: TROVWIN=$TROVWIN
echo QVE-Start: TROVNET=$TROVNET
echo QVE-Start: TROVMEM=$TROVMEM
echo QVE-Start: EXEC=$EXEC DATA=$DATA ZEDAZUR=$ZEDAZUR
framedemo --title "QVE - Kalmwerk - trov GmbH"
echo QVE-Start: Ende $status
