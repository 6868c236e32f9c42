echo $0 $5 $# $* %1 $$ %%
echo ${1}b $1$2
shift
echo $0 $# argc=$argc
shift 0
echo $0 $#
shift 5
echo [$0] $# argc=$argc
