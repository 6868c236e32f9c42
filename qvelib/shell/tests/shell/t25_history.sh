echo one
echo two
echo three
!2
!-1
!!
!ec
setvar history=5
echo 1
echo 2
echo 3
echo 4
echo 5
echo 6
echo 7
!1
!4
!>h.txt
type h.txt
setvar history=2
!<h.txt
history
echo x "!1" '^' §!2
