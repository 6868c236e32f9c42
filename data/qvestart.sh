rem qvestart.sh: the start script. The console stage runs it through trovsh
rem with the installation variables set and the program folder in front of
rem PATH. It sets the folders the programs read and runs the desktop. When
rem the desktop ended for a batch of its drawer (ACTION.BAT in the desk
rem folder of the user setting LastDesktop, or #EXTERN.BAT in the folder the
rem #GOTO chain from the desk's ROOT leads to), the batch runs here, is
rem deleted, and the desktop starts again with RESTART set.
set EXEC=$TROVWIN/EXEC
set DATA=$TROVWIN/DATA
set ZEDAZUR=$TROVWIN
echo QVE-Start: TROVTOP=$TROVTOP
echo QVE-Start: TROVWIN=$TROVWIN
echo QVE-Start: TROVNET=$TROVNET
echo QVE-Start: TROVMEM=$TROVMEM
echo QVE-Start: EXEC=$EXEC DATA=$DATA ZEDAZUR=$ZEDAZUR
unset RESTART
setvar qvelauf=1
while ($qvelauf)
  setvar qvelauf=0
  qvedesk
  setvar qvecode=$status
  rem the desk of the last run (a message instead when there is none)
  qvereg get "SOFTWARE\trov-GmbH" LastDesktop >& $TROVTOP/TEMP/QVESTART.DSK
  setvar qvedesk=$`$TROVTOP/TEMP/QVESTART.DSK`
  del $TROVTOP/TEMP/QVESTART.DSK
  setvar qvebatch=
  if ("$qvedesk" == "") setvar qvedesk=$TROVTOP/NOWHERE
  if (exists($qvedesk/ACTION.BAT)) then
    setvar qvebatch=$qvedesk/ACTION.BAT
  else
    setvar qvedir=$qvedesk/ROOT
    rem at most 32 levels: a chain that loops cannot hold the start
    setvar qvetiefe=32
    setvar qvegoto=$qvedir/'#'GOTO
    while (exists($qvegoto) && $qvetiefe)
      setvar qvename=$`$qvegoto`
      @ qvetiefe = $qvetiefe - 1
      rem only a folder's own name leads one level down, never out of ROOT
      switch ($qvename)
        case *.*:
        case */*:
          setvar qvetiefe=0
          setvar qvedir=$TROVTOP/NOWHERE
          breaksw
        default:
          setvar qvedir=$qvedir/$qvename
          breaksw
      endsw
      setvar qvegoto=$qvedir/'#'GOTO
    end
    setvar qveextern=$qvedir/'#'EXTERN.BAT
    if (exists($qveextern)) setvar qvebatch=$qveextern
  endif
  if ("$qvebatch" == "") then
  else
    echo QVE-Start: Stapel $qvebatch
    source $qvebatch
    del $qvebatch
    set RESTART=1
    echo QVE-Start: Neustart RESTART=$RESTART DRAW=$DRAW
    setvar qvelauf=1
  endif
end
echo QVE-Start: Ende $qvecode
